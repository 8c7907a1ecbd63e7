-- Manifest 1009: today's load of the first company dispatched from the export warehouse (the
-- dry port of Anápolis). It is released for expedition, so "Salvar Arquivo" writes the
-- warehouse file: one line per item of its two orders, which go out through the warehouse.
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
        'GOI2B34', 'GO', 'PR', 2, 7, 1, NULL, 1, 1, 0, NULL, 'A', 1, NULL, 0, 'A', '09:30', 'ADMIN',
        CURRENT_DATE + time '06:40', 0, 0, NULL, 1, 'MSC BRASIL', CURRENT_DATE + 2)
ON CONFLICT DO NOTHING;

-- ---- The export load's orders and items --------------------------------------------------
-- Stored as the order and item screens store them: each item names its product by code and by
-- key (CODIGO_PRODUTO and SEQUENCIAL_PRODUTO) and its unit both ways (TIPO_UNIDADE and
-- TIPO_UNIDADE_MEDIDA: 'P', sold by the kilo); each order's VALOR_TOTAL and PESO_BRUTO are the
-- sums of its items. Both orders leave through the warehouse (LOCAL_EXPEDICAO 'A').
INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega, codigo_cliente,
                              codigo_representante, sequencial_regiao_venda, sequencial_categoria_pedido, tipo_frete,
                              local_expedicao, situacao, fechado, sequencial_romaneio, ordem_carregamento,
                              usuario_inclusao_romaneio, data_inclusao_romaneio, valor_total, peso_bruto, usuario_digitacao,
                              expedido, distribuicao_rede, sequencial_tabela_preco, sequencial_condicao_pagamento,
                              id_especie_cobranca, codigo_modalidade_frete, data_criacao)
VALUES
  (5014, '5014', 1, CURRENT_DATE - 1, CURRENT_DATE + 1, 107, 2, 1, 1, 'C', 'A', 'A', 1, 1009, 2, 'ADMIN', CURRENT_DATE,
   4920.00, 251.4, 'VENDEDOR', 0, 0, 1, 1, 601, 0, CURRENT_DATE - 1),
  (5015, '5015', 1, CURRENT_DATE - 1, CURRENT_DATE + 1, 105, 2, 1, 1, 'C', 'A', 'A', 1, 1009, 1, 'ADMIN', CURRENT_DATE,
   917.10, 90, 'VENDEDOR', 0, 0, 1, 1, 601, 0, CURRENT_DATE - 1)
ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto, sequencial_produto,
                                   descricao_produto, quantidade, quantidade_item_fator, valor_unitario, valor_total,
                                   peso_bruto, rotulo, tipo_unidade, tipo_unidade_medida, quantidade_faturar,
                                   quantidade_original, expedido, modo_embarque)
SELECT i.item, i.pedido, p.codigo_produto, p.sequencial_produto, p.descricao, i.quantidade, i.quantidade,
       i.preco, i.quantidade * i.preco, i.quantidade * p.peso_bruto, NULL, 'P', 'P', i.quantidade, i.quantidade, 0, 'L'
  FROM (VALUES (101, 5014, '1010', 180, 24.00), (102, 5014, '1050', 60, 10.00), (103, 5015, '1030', 90, 10.19))
       i (item, pedido, produto, quantidade, preco)
  JOIN varno_ven.produto p ON p.codigo_produto = i.produto
ON CONFLICT DO NOTHING;
-- ---- end of the export load's orders and items -------------------------------------------
