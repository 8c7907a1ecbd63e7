-- What the order list joins for the demo orders: their agent, price table, payment condition and
-- collection species, a sales team of the seller, and one overdue title so that putting an order
-- of customer 102 on a manifest asks for a supervisor.
--
-- Codes kept apart on purpose: an entity's code (what the order screens show and type) differs
-- from its id, from the customer's code and from the agent's code, so a screen that mixes them up
-- shows the wrong row at once. Customer 101 is entity id 1101 with entity code 3101; agent 2 is
-- entity id 2 with entity code 9002.
SET client_min_messages = warning;

-- Entity codes of the people (staff and the agent).
UPDATE varno_ven.entidade SET codigo_entidade = 9000 + id_entidade, fantasia = COALESCE(fantasia, nome),
                              razao_social = COALESCE(razao_social, nome)
 WHERE id_entidade BETWEEN 1 AND 6 AND codigo_entidade IS NULL;

-- The customers' entities, with the customer's postal code.
INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, cep, ativa)
SELECT 1000 + c.codigo_cliente, 3000 + c.codigo_cliente, c.razao_social, c.nome_fantazia, c.razao_social, c.cgc,
       c.cep, 1
  FROM varno_fin.cliente c
 WHERE c.codigo_cliente BETWEEN 101 AND 105
ON CONFLICT DO NOTHING;
UPDATE varno_fin.cliente SET id_entidade = 1000 + codigo_cliente
 WHERE codigo_cliente BETWEEN 101 AND 105 AND id_entidade IS NULL;

INSERT INTO varno_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade, tipo_agente,
                                     venda_padrao)
VALUES (2, 'CARLOS VENDEDOR', 'CARLOS VENDEDOR', 2, 'V', 'T') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao)
VALUES (1, 1, 'Tabela Padrão') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
VALUES (1, 1, '28 dias') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias)
SELECT 1, 1, 28 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.parcela_condicao WHERE sequencial_condicao_pagamento = 1);
INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, valida_minimo_parcelas)
VALUES (601, 'Boleto Bancário', 'CO', '0') ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
VALUES (2, 601, 0) ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao)
VALUES (1, 10, 'Equipe Centro-Oeste') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)
VALUES (1, 'VENDEDOR', 1), (1, 'SUPERVISOR', 1) ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.equipe_venda_membro (id_equipe_venda, codigo_representante)
SELECT 1, 2 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.equipe_venda_membro WHERE codigo_representante = 2);
INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username)
VALUES (1, 'VENDEDOR'), (2, 'VENDEDOR') ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.regiao_representante (codigo_representante, sequencial_regiao_venda)
VALUES (2, 1), (2, 2) ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.categoria_pedido_representante (sequencial_categoria_pedido, codigo_representante, "default")
SELECT c.sequencial_categoria_pedido, 2, CASE WHEN c.sequencial_categoria_pedido = 1 THEN 1 ELSE 0 END
  FROM varno_ven.categoria_pedido c
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.categoria_pedido_representante x
                    WHERE x.codigo_representante = 2 AND x.sequencial_categoria_pedido = c.sequencial_categoria_pedido);

-- The products the demo orders sell.
INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_material, codigo_unidade_medida, codigo_unidade_peso,
                               peso_bruto, peso_liquido, quantidade_caixa)
VALUES ('1010', 'PICANHA BOVINA RESFRIADA KG', '1010', 'KG', 'KG', 1.05, 1, 1),
       ('1020', 'ALCATRA BOVINA RESFRIADA KG', '1020', 'KG', 'KG', 1.05, 1, 1),
       ('1030', 'COSTELA BOVINA CONGELADA KG', '1030', 'KG', 'KG', 1, 1, 1),
       ('1040', 'FRALDINHA BOVINA RESFRIADA KG', '1040', 'KG', 'KG', 1.05, 1, 1),
       ('1050', 'CUPIM BOVINO CONGELADO KG', '1050', 'KG', 'KG', 1.04, 1, 1)
ON CONFLICT DO NOTHING;

UPDATE varno_ven.pedido
   SET sequencial_tabela_preco = COALESCE(sequencial_tabela_preco, 1),
       sequencial_condicao_pagamento = COALESCE(sequencial_condicao_pagamento, 1),
       id_especie_cobranca = COALESCE(id_especie_cobranca, 601),
       -- the freight modality the freight type comes from (FOB: by the receiver, 1; CIF: by the sender, 0)
       codigo_modalidade_frete = COALESCE(codigo_modalidade_frete, CASE WHEN tipo_frete = 'F' THEN 1 ELSE 0 END),
       data_criacao = COALESCE(data_criacao, data_emissao);

UPDATE varno_ven.parametros SET valida_cliente_dev_romaneio = 1, validar_tipo_frete_romaneio = 1
 WHERE codigo_empresa = 1;
INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
                                      id_especie_cobranca, codigo_cliente, numero_titulo, data_vencimento, valor)
VALUES (6501, 1, 1, 601, 102, '6501/1', CURRENT_DATE - 12, 1935.50) ON CONFLICT DO NOTHING;

