-- What the item screen shows of stock, campaigns and reservations in the demo: the commercial
-- balance of every product, a sales quota, a FIFO campaign of this year for the first product
-- of company 1, and two pallets of six boxes of it in a chamber that sells.
SET client_min_messages = warning;

INSERT INTO varno_mat.saldo_comercial_disponivel (codigo_almoxarifado, sequencial_produto, codigo_material,
                                                  quantidade_disponivel, peso_disponivel)
SELECT 0, p.sequencial_produto, p.codigo_material, 35, 35 * coalesce(p.peso_liquido, 1)
  FROM varno_ven.produto p
 WHERE p.sequencial_produto IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM varno_mat.saldo_comercial_disponivel s
                    WHERE s.codigo_almoxarifado = 0 AND s.sequencial_produto = p.sequencial_produto);

INSERT INTO varno_ven.cota_estoque_venda (codigo_empresa, sequencial_produto, quantidade)
SELECT 1, p.sequencial_produto, 20 FROM varno_ven.produto p
 WHERE p.sequencial_produto IS NOT NULL
   AND NOT EXISTS (SELECT 1 FROM varno_ven.cota_estoque_venda c
                    WHERE c.codigo_empresa = 1 AND c.sequencial_produto = p.sequencial_produto);

INSERT INTO varno_ven.campanha_fifo (id_campanha_fifo, descricao, codigo_empresa, data_vigencia_inicial,
                                     data_vigencia_final)
SELECT 9101, 'Campanha FIFO do ano', 1, date_trunc('year', now())::date, (date_trunc('year', now()) + interval '1 year - 1 day')::date
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.campanha_fifo WHERE id_campanha_fifo = 9101);
INSERT INTO varno_ven.campanha_fifo_item (id_campanha_fifo, sequencial_produto)
SELECT 9101, min(sequencial_produto) FROM varno_ven.produto
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.campanha_fifo_item WHERE id_campanha_fifo = 9101)
HAVING min(sequencial_produto) IS NOT NULL;
INSERT INTO varno_ven.campanha_fifo_representante (id_campanha_fifo, codigo_representante)
SELECT 9101, r.codigo_representante FROM varno_fin.representante r
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.campanha_fifo_representante x
                    WHERE x.id_campanha_fifo = 9101 AND x.codigo_representante = r.codigo_representante);
INSERT INTO varno_ven.campanha_fifo_tabela_preco (id_campanha_fifo, sequencial_tabela_preco)
SELECT 9101, t.sequencial_tabela_preco FROM varno_ven.tabela_preco t
 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.campanha_fifo_tabela_preco x
                    WHERE x.id_campanha_fifo = 9101 AND x.sequencial_tabela_preco = t.sequencial_tabela_preco);

INSERT INTO varno_mat.almoxarifado (id_almoxarifado, descricao, codigo_empresa)
SELECT 9101, 'Camaras de expedicao', 1 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.almoxarifado WHERE id_almoxarifado = 9101);
INSERT INTO varno_mat.camara (id_camara, descricao, nao_disponivel_venda)
SELECT 9101, 'Camara 01', 0 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.camara WHERE id_camara = 9101);
INSERT INTO varno_mat.endereco_almoxarifado (id_endereco_almoxarifado, descricao, id_camara, id_almoxarifado)
SELECT 9101, 'C01-A01', 9101, 9101
 WHERE NOT EXISTS (SELECT 1 FROM varno_mat.endereco_almoxarifado WHERE id_endereco_almoxarifado = 9101);
INSERT INTO varno_pcp.pallet (id_pallet, situacao, id_endereco_almoxarifado)
SELECT id, 'C', 9101 FROM (VALUES (9101), (9102)) v (id)
 WHERE NOT EXISTS (SELECT 1 FROM varno_pcp.pallet p WHERE p.id_pallet = v.id);
INSERT INTO varno_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_pallet, data_producao,
                                    data_validade, quantidade)
SELECT 910000 + pl * 10 + k, 'DEMO' || (910000 + pl * 10 + k), (SELECT min(sequencial_produto) FROM varno_ven.produto),
       9100 + pl, (current_date - 3)::date, (current_date + 60)::date, 1
  FROM generate_series(1, 2) pl, generate_series(1, 6) k
 WHERE EXISTS (SELECT 1 FROM varno_ven.produto WHERE sequencial_produto IS NOT NULL)
   AND NOT EXISTS (SELECT 1 FROM varno_pcp.lote_entrada l WHERE l.id_lote_entrada = 910000 + pl * 10 + k);
