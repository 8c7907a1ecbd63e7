-- What the invoices and the order printout say of the demo products: each product's billing
-- description (the items view of the assembly screens shows it as "Produto") and the ICMS tax
-- group of fresh and frozen beef, with its rate for every order category and destination region.
SET client_min_messages = warning;

UPDATE varno_ven.produto p
   SET descricao_faturamento = f.descricao
  FROM (VALUES ('1010', 'CARNE BOVINA RESFRIADA - PICANHA'),
               ('1020', 'CARNE BOVINA RESFRIADA - ALCATRA'),
               ('1030', 'CARNE BOVINA CONGELADA - COSTELA'),
               ('1040', 'CARNE BOVINA RESFRIADA - FRALDINHA'),
               ('1050', 'CARNE BOVINA CONGELADA - CUPIM'),
               ('1060', 'CARNE BOVINA RESFRIADA - ACEM CX 20 KG')) f (codigo_produto, descricao)
 WHERE p.codigo_produto = f.codigo_produto AND p.descricao_faturamento IS NULL;

-- One group for the beef; the destination is the customer state's region (VARNO_MAT.ESTADO's
-- CODIGO_REGIAO, what the order screens call CODIGO_REGIAO_UF): 12% out of the state's region
-- (North, North-East, South-East, South), 17% inside the Centre-West.
INSERT INTO varno_ven.grupo_icms (id_grupo_icms, codigo_grupo_icms, descricao)
VALUES (1, '0201', 'CARNES BOVINAS FRESCAS, REFRIGERADAS OU CONGELADAS') ON CONFLICT DO NOTHING;
UPDATE varno_ven.produto SET id_grupo_icms = 1 WHERE id_grupo_icms IS NULL;
INSERT INTO varno_ven.item_grupo_icms (id_grupo_icms, destino, sequencial_categoria_pedido, codigo_regiao_uf, aliquota_icms)
SELECT 1, r.regiao, c.sequencial_categoria_pedido, r.regiao, CASE WHEN r.regiao = 5 THEN 17 ELSE 12 END
  FROM (SELECT DISTINCT codigo_regiao AS regiao FROM varno_mat.estado WHERE codigo_regiao IS NOT NULL) r,
       varno_ven.categoria_pedido c
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.item_grupo_icms x
                    WHERE x.id_grupo_icms = 1 AND x.destino = r.regiao
                      AND x.sequencial_categoria_pedido = c.sequencial_categoria_pedido);

-- The invoices are electronic invoices (model 55), which the sale categories issue too.
UPDATE varno_mat.nota_saida SET modelo_documento = '55' WHERE modelo_documento IS NULL;
UPDATE varno_ven.categoria_pedido SET modelo_documento = '55' WHERE modelo_documento IS NULL;
