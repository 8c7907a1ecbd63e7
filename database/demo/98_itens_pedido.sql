-- The demo orders' items, stored as the item screen stores them: each product has its key,
-- line, material and shipping defaults, every agent may sell the demo lines, the demo table
-- prices every product at the lowest price the demo sells it for, and each item is typed by
-- the kilo, read at shipping. Shipping and invoicing, which happen outside this system, then
-- fill the shipped quantities and empty the quantity still to invoice. The orders' totals
-- follow from their items.
SET client_min_messages = warning;

INSERT INTO varno_mat.unidade_medida (codigo_unidade, codigo_unidade_medida, descricao)
SELECT 'KG', 'KG', 'QUILOGRAMA'
 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.unidade_medida WHERE codigo_unidade = 'KG');
UPDATE varno_mat.unidade_medida SET codigo_unidade_medida = codigo_unidade WHERE codigo_unidade_medida IS NULL;

-- Products: keys in code order, line 1 (fresh beef), sold by the kilo and read at shipping.
UPDATE varno_ven.produto p SET sequencial_produto = k.n
  FROM (SELECT codigo_produto, row_number() OVER (ORDER BY codigo_produto) n FROM varno_ven.produto) k
 WHERE k.codigo_produto = p.codigo_produto AND p.sequencial_produto >= 1000000;
UPDATE varno_ven.produto
   SET sequencial_linha = coalesce(sequencial_linha, 1),
       codigo_material = coalesce(codigo_material, codigo_produto),
       quantidade_embalagem = coalesce(quantidade_embalagem, 1),
       peso_liquido = coalesce(peso_liquido, 1),
       tipo_unidade_expedicao = 'P',
       forma_expedicao_padrao = 'L';
INSERT INTO varno_mat.material (codigo_material, descricao, tipo_material)
SELECT DISTINCT p.codigo_material, p.descricao, 'P' FROM varno_ven.produto p
 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.material m WHERE m.codigo_material = p.codigo_material);

-- Every agent sells the demo lines.
INSERT INTO varno_ven.linha_representante (sequencial_linha, codigo_representante)
SELECT DISTINCT p.sequencial_linha, r.codigo_representante FROM varno_ven.produto p, varno_fin.representante r
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.linha_representante l
                    WHERE l.sequencial_linha = p.sequencial_linha AND l.codigo_representante = r.codigo_representante);

-- Every demo table prices every product; the price is also its floor.
INSERT INTO varno_ven.item_preco (sequencial_tabela_preco, sequencial_produto, preco, venda_liberada)
SELECT t.sequencial_tabela_preco, p.sequencial_produto, coalesce(v.preco, 24), 1
  FROM varno_ven.tabela_preco t
  CROSS JOIN varno_ven.produto p
  LEFT JOIN (VALUES ('1010', 24.00), ('1020', 14.00), ('1030', 10.00), ('1040', 15.00), ('1050', 10.00),
                    ('1060', 15.00)) v (codigo_produto, preco) ON v.codigo_produto = p.codigo_produto
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.item_preco x
                    WHERE x.sequencial_tabela_preco = t.sequencial_tabela_preco
                      AND x.sequencial_produto = p.sequencial_produto);

-- The items as the item screen writes them: the product's key, kilos, read at shipping, the
-- table price and floor of the order's table, the product's weight of a kilo, no discount.
INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, quantidade,
                                   quantidade_original, valor_unitario, valor_unitario_tabela, valor_unitario_minimo,
                                   peso_minimo_negociado, acrescimo_financeiro, desconto, tipo_unidade_medida,
                                   modo_embarque, preco_custo, expedido, quantidade_expedido, quantidade_peso,
                                   permite_carregar_producao_dia, peso_bruto, desativar_contrato, peso_medio_estoque)
SELECT i.item, i.pedido, pr.sequencial_produto, i.quantidade, i.quantidade, i.preco, ip.preco,
       coalesce(ip.preco_minimo, ip.preco), coalesce(ip.peso_minimo_negociado, 0), 0, 0, 'P', 'L', 0, 0, 0, 0,
       pr.permite_carregar_producao_dia,
       CASE WHEN coalesce(pr.codigo_unidade_peso, pr.codigo_unidade_medida) = 'KG' THEN pr.peso_liquido
            ELSE pr.peso_liquido / nullif(pr.quantidade_embalagem, 0) END,
       0, pr.peso_liquido
  FROM (VALUES (1, 5001, '1010', 120, 24.00), (2, 5001, '1020', 100, 14.00), (3, 5002, '1030', 190, 10.19),
               (4, 5003, '1010', 250, 24.00), (5, 5003, '1040', 110, 15.00), (6, 5004, '1030', 32, 10.00),
               (7, 5005, '1020', 150, 14.00), (8, 6001, '1010', 200, 24.10), (9, 6001, '1050', 50, 10.00),
               (10, 5006, '1010', 100, 24.00), (11, 5007, '1020', 100, 14.00), (12, 5008, '1040', 200, 15.00),
               (13, 5009, '1050', 75, 10.00), (14, 5010, '1030', 100, 10.19), (15, 5011, '1060', 100, 15.00),
               (16, 5013, '1010', 20, 24.00), (17, 6002, '1050', 120, 10.00), (18, 5012, '1010', 40, 24.00))
         i (item, pedido, codigo_produto, quantidade, preco)
  JOIN varno_ven.produto pr ON pr.codigo_produto = i.codigo_produto
  JOIN varno_ven.pedido pe ON pe.sequencial_pedido = i.pedido
  JOIN varno_ven.item_preco ip ON ip.sequencial_tabela_preco = pe.sequencial_tabela_preco
                              AND ip.sequencial_produto = pr.sequencial_produto;
SELECT setval('varno_ven.sq_item_pedido', 1000);

-- Read at shipping: the items of the orders already on their way weighed what was ordered,
-- in boxes of 20 kg.
UPDATE varno_ven.item_pedido i
   SET expedido = 1, quantidade_peso = i.quantidade, quantidade_expedido = round(i.quantidade / 20),
       quantidade_peso_bruto = round(i.quantidade * p.peso_bruto / nullif(p.peso_liquido, 0), 3)
  FROM varno_ven.produto p
 WHERE p.sequencial_produto = i.sequencial_produto
   AND i.sequencial_pedido IN (SELECT sequencial_pedido FROM varno_ven.pedido WHERE expedido = 1);

-- The boxes read: each one a production batch of the item's product (made two days before the
-- order, good for sixty days), shipped and out of stock, tied to the item with its weight. The
-- screens know a shipped item by its boxes; the box weights add up to the weight read.
INSERT INTO varno_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, data_producao, data_validade,
                                    data_abate, codigo_sif, quantidade, expedido)
SELECT 920000 + i.sequencial_item_pedido * 100 + c.n, 'CX' || (920000 + i.sequencial_item_pedido * 100 + c.n),
       i.sequencial_produto, (p.data_emissao - 2)::date, (p.data_emissao + 58)::date, (p.data_emissao - 4)::date,
       '1234', 1, 1
  FROM varno_ven.item_pedido i
  JOIN varno_ven.pedido p ON p.sequencial_pedido = i.sequencial_pedido
  CROSS JOIN LATERAL generate_series(1, i.quantidade_expedido::int) c (n)
 WHERE i.expedido = 1 AND i.quantidade_expedido > 0
ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.item_pedido_lote (id_item_pedido_lote, sequencial_item_pedido, id_lote_entrada, lote, quantidade,
                                        peso)
SELECT 920000 + i.sequencial_item_pedido * 100 + c.n, i.sequencial_item_pedido,
       920000 + i.sequencial_item_pedido * 100 + c.n, 'CX' || (920000 + i.sequencial_item_pedido * 100 + c.n), 1,
       CASE WHEN c.n < i.quantidade_expedido THEN round(i.quantidade_peso / i.quantidade_expedido, 3)
            ELSE i.quantidade_peso - (i.quantidade_expedido - 1) * round(i.quantidade_peso / i.quantidade_expedido, 3) END
  FROM varno_ven.item_pedido i
  CROSS JOIN LATERAL generate_series(1, i.quantidade_expedido::int) c (n)
 WHERE i.expedido = 1 AND i.quantidade_expedido > 0
ON CONFLICT DO NOTHING;

-- Invoiced: nothing is left to invoice.
UPDATE varno_ven.item_pedido SET quantidade_faturar = 0
 WHERE sequencial_pedido IN (SELECT sequencial_pedido FROM varno_ven.pedido WHERE situacao = 'F');
