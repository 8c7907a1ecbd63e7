-- Price releases and credit-limit requests of the week, as their editors store them (after the
-- products got their keys). The seller released the fraldinha to Boi Nobre today a little below
-- the table (within his 5 %), the supervisor the alcatra to the Brasília grill yesterday (within
-- her 20 %): both on the standard table, whose single price takes no payment term and no forecast
-- quantity. Boi Nobre, with a title overdue, asked from an order today for a higher credit limit
-- (pending); the grill's request of last week was approved, and its limit is the approved one.
SET client_min_messages = warning;

INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_empresa, codigo_cliente, codigo_representante,
                                       sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto,
                                       preco_anterior, preco_liberado, data_vencimento, comissao, altera_comissao,
                                       preco_custo_anterior, preco_custo_liberado, altera_preco_custo, venda_liberada,
                                       liberado_preco_fora_alcada, peso_minimo_liberacao, rede, sequencial_item_pedido,
                                       usuario)
SELECT l.id, 1, l.cliente, 2, t.sequencial_tabela_preco, NULL, p.sequencial_produto, ip.preco, l.liberado, l.dia, 0, 0,
       0, 0, 0, 1, 0, NULL, 0, NULL, l.usuario
  FROM (VALUES (1, 102, '1040', 14.50, CURRENT_DATE, 'VENDEDOR'),
               (2, 103, '1020', 13.00, CURRENT_DATE - 1, 'SUPERVISOR')) l (id, cliente, produto, liberado, dia, usuario)
  JOIN varno_ven.produto p ON p.codigo_produto = l.produto
  JOIN varno_ven.tabela_preco t ON t.numero_tabela = 1
  JOIN varno_ven.item_preco ip ON ip.sequencial_tabela_preco = t.sequencial_tabela_preco
                              AND ip.sequencial_produto = p.sequencial_produto
ON CONFLICT DO NOTHING;
SELECT setval('varno_ven.sq_liberacao_preco',
              greatest((SELECT coalesce(max(id_liberacao_preco), 0) FROM varno_ven.liberacao_preco)::bigint, 100));

INSERT INTO varno_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado, motivo,
                                          situacao, data_situacao, valor_anterior, valor_aprovado, data_aprovacao,
                                          usuario_aprovacao, sequencial_situacao_cliente, origem)
VALUES (1, 102, CURRENT_DATE + time '09:30', 'VENDEDOR', 30000, 'Compras de fim de ano acima do limite atual', 'P',
        NULL, 25000, NULL, NULL, NULL, 1, 'PD'),
       (2, 103, CURRENT_DATE - 7 + time '10:00', 'VENDEDOR', 30000, 'Novo contrato de fornecimento da churrascaria', 'A',
        CURRENT_DATE - 6, 20000, 30000, CURRENT_DATE - 6 + time '15:00', 'SUPERVISOR', 1, 'MA')
ON CONFLICT DO NOTHING;
UPDATE varno_fin.cliente SET limite_credito = 30000 WHERE codigo_cliente = 103;
SELECT setval('varno_fin.sq_limite_solicitacao',
              greatest((SELECT coalesce(max(id_limite_solicitacao), 0) FROM varno_fin.limite_solicitacao)::bigint, 100));
