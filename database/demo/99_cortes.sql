-- Cuts and the stock they are recovered from: today's stock of every demo product, the company
-- that works with cuts, and a pending cut on the order still being typed (5013 of customer 104).
SET client_min_messages = warning;

-- New distribution rows take keys after the demo's own.
SELECT setval('varno_ven.sq_pedido_distribuicao_rede',
              greatest((SELECT coalesce(max(id_pedido_distribuicao_rede), 0) FROM varno_ven.pedido_distribuicao_rede)::bigint, 1));

-- Company 1 cuts the goods it cannot ship and offers them back from the cut list.
UPDATE varno_ven.parametros SET corte_automatico_pedido = 1 WHERE codigo_empresa = 1;

-- Stock available for sale today: boxes and kilograms of each product in both companies.
INSERT INTO varno_mat.saldo_disponivel (codigo_empresa, codigo_almoxarifado, sequencial_produto, codigo_material,
                                        qtde_disponivel_producao, peso_disponivel_producao)
SELECT e.codigo_empresa, 0, p.sequencial_produto, p.codigo_material, 40, 40 * coalesce(p.peso_liquido, 1)
  FROM varno_ven.produto p, (VALUES (1), (2)) e (codigo_empresa)
 WHERE p.sequencial_produto IS NOT NULL
ON CONFLICT DO NOTHING;

-- 5 kg of the picanha of order 5013 were cut for want of stock; they wait in the cut list.
UPDATE varno_ven.item_pedido
   SET quantidade = 15, quantidade_corte = 5, quantidade_resgatada = 0, data_corte = CURRENT_DATE,
       usuario_corte = 'VENDEDOR', justificativa_corte = 'Estoque insuficiente na separação',
       peso_medio_estoque = coalesce(peso_medio_estoque, 1)
 WHERE sequencial_item_pedido = 16;
