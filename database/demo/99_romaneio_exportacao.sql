-- Manifest 1009: today's load of the first company dispatched from the export warehouse (the
-- dry port of Anápolis, in the north sector). It is released for expedition, so "Salvar Arquivo"
-- writes the warehouse file: one line per item of its two orders, which go out through the
-- warehouse, with the sector's code on each line.
SET client_min_messages = warning;

UPDATE varno_ven.armazem_exportacao SET e_mail = 'expedicao@portoseco-anapolis.example'
 WHERE id_armazem_exportacao = 1 AND e_mail IS NULL;

INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, data, observacoes,
                                data_saida, frete, placa_veiculo, uf_placa, tipo_transporte, codigo_veiculo, codigo_motorista,
                                sequencial_regiao_venda, codigo_entregador, liberado, expedido, valor_frete, id_pesagem,
                                local_expedicao, id_armazem_exportacao, id_setor_entrega, codigo_modalidade_frete, situacao,
                                horario_saida, usuario_visto, data_visto, possui_romaneio_transbordo, transbordo_carga,
                                sequencial_romaneio_mestre, exportacao, embarcacao, data_remessa)
VALUES (1009, 1, 2, CURRENT_DATE + time '06:40', 'Exportação: carga para o Porto Seco de Anápolis', CURRENT_DATE, 'E',
        'GOI2B34', 'GO', 'PR', 2, 7, 1, NULL, 1, 1, 0, NULL, 'A', 1, 2, 0, 'A', '09:30', 'ADMIN',
        CURRENT_DATE + time '06:40', 0, 0, NULL, 1, 'MSC BRASIL', CURRENT_DATE + 2)
ON CONFLICT DO NOTHING;

-- ---- The export load's orders and items --------------------------------------------------
-- Stored as the order and item screens store them: each item names its product by its key and
-- is sold by the kilo ('P'), with the price table's price and floor; each order's VALOR_TOTAL is
-- kept from its items by the database and its PESO_BRUTO is the sum of its items. Both orders
-- leave through the warehouse (LOCAL_EXPEDICAO 'A').
INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega, codigo_cliente,
                              codigo_representante, sequencial_regiao_venda, sequencial_categoria_pedido, tipo_frete,
                              local_expedicao, situacao, fechado, sequencial_romaneio, ordem_carregamento,
                              usuario_inclusao_romaneio, data_inclusao_romaneio, peso_bruto, usuario_digitacao,
                              expedido, distribuicao_rede, sequencial_tabela_preco, sequencial_condicao_pagamento,
                              id_especie_cobranca, codigo_modalidade_frete, data_criacao)
VALUES
  (5014, '5014', 1, CURRENT_DATE - 1, CURRENT_DATE + 1, 107, 2, 1, 1, 'C', 'A', 'A', 1, 1009, 2, 'ADMIN', CURRENT_DATE,
   251.4, 'VENDEDOR', 0, 0, 1, 1, 601, 0, CURRENT_DATE - 1),
  (5015, '5015', 1, CURRENT_DATE - 1, CURRENT_DATE + 1, 105, 2, 1, 1, 'C', 'A', 'A', 1, 1009, 1, 'ADMIN', CURRENT_DATE,
   90, 'VENDEDOR', 0, 0, 1, 1, 601, 0, CURRENT_DATE - 1)
ON CONFLICT (sequencial_pedido) DO NOTHING;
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
  FROM (VALUES (101, 5014, '1010', 180, 24.00), (102, 5014, '1050', 60, 10.00), (103, 5015, '1030', 90, 10.19))
       i (item, pedido, codigo_produto, quantidade, preco)
  JOIN varno_ven.produto pr ON pr.codigo_produto = i.codigo_produto
  JOIN varno_ven.pedido pe ON pe.sequencial_pedido = i.pedido
  JOIN varno_ven.item_preco ip ON ip.sequencial_tabela_preco = pe.sequencial_tabela_preco
                              AND ip.sequencial_produto = pr.sequencial_produto
ON CONFLICT DO NOTHING;
-- ---- end of the export load's orders and items -------------------------------------------
