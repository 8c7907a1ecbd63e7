-- A distributor's three years on top of the demo database: 3,000 customers, 60 agents, 300
-- products and about a million orders (184 to 2,023 a day, 1 to 5 items each), with their
-- manifests, invoices, return bulletins and re-deliveries, price releases and credit requests.
-- Orders and items are stored the way the writers store them: the item names its product by
-- SEQUENCIAL_PRODUTO and its measure by TIPO_UNIDADE_MEDIDA; the item triggers fill the product
-- code and keep the order's VALOR_TOTAL. Generated on the server in a few minutes.
-- psql variable: pedidos (orders to generate, default 1000000).
SET client_min_messages = warning;
\if :{?pedidos}
\else
  \set pedidos 1000000
\endif
SELECT setseed(0.42);

-- Registers --------------------------------------------------------------------------------
INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, ativa)
SELECT 100000 + g, 300000 + g, 'CLIENTE ESCALA ' || g, 'MERCADO ' || g, 'CLIENTE ESCALA ' || g || ' LTDA',
       lpad((11000000000000 + g * 7919)::text, 14, '0'), 1
  FROM generate_series(1, 3000) g;
INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, endereco, numero, bairro,
                               id_cidade, uf, cep, sequencial_regiao_venda, ativo, id_entidade, id_setor_entrega,
                               sequencial_tabela_preco, horario_recebimento)
SELECT 100000 + g, 'CLIENTE ESCALA ' || g || ' LTDA', 'MERCADO ' || g, CASE WHEN g % 10 = 0 THEN 'F' ELSE 'J' END,
       lpad((11000000000000 + g * 7919)::text, 14, '0'), 'RUA ' || (g % 97), (g % 900)::text, 'BAIRRO ' || (g % 31),
       1 + g % 6, 'MS', '79000' || lpad((g % 1000)::text, 3, '0'), 1 + g % 3, 1, 100000 + g,
       CASE WHEN g % 9 = 0 THEN NULL ELSE 1 + g % 3 END, 1, '08:00'
  FROM generate_series(1, 3000) g;
-- A few customers tied to one collection species (the pending rule reads them).
INSERT INTO varno_fin.especie_cobranca_cliente (codigo_cliente, id_especie_cobranca, padrao)
SELECT 100000 + g, 601, 1 FROM generate_series(1, 3000, 7) g;

INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, ativa)
SELECT 110000 + g, 310000 + g, 'AGENTE ESCALA ' || g, 'AGENTE ' || g, 'AGENTE ESCALA ' || g, 1
  FROM generate_series(1, 60) g;
INSERT INTO varno_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade, tipo_agente,
                                     venda_padrao, composicao)
SELECT 1000 + g, 'AGENTE ESCALA ' || g, 'AGENTE ' || g, 110000 + g, 'V', 'T', (ARRAY['S', 'O', 'R', 'M'])[1 + g % 4]
  FROM generate_series(1, 60) g;
-- A third of the agents has a minimum order value for each species.
INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
SELECT 1000 + g, e, CASE WHEN g % 3 = 0 THEN 300 ELSE 0 END
  FROM generate_series(1, 60) g, unnest(ARRAY[601, 602, 603]) e;

-- Products sold by the kilo ('P' items) and by the unit ('U' items, weighed in kilograms for half).
INSERT INTO varno_ven.produto (codigo_produto, sequencial_produto, descricao, descricao_faturamento, codigo_material,
                               codigo_unidade_medida, codigo_unidade_peso, peso_bruto, peso_liquido, quantidade_caixa,
                               quantidade_embalagem, volume)
SELECT 'E' || g, 200000 + g, 'PRODUTO ESCALA ' || g, 'PRODUTO ESCALA ' || g, 'E' || g,
       CASE WHEN g % 3 = 0 THEN 'UN' ELSE 'KG' END, CASE WHEN g % 6 = 0 THEN NULL ELSE 'KG' END,
       1 + (g % 7) * 0.05, 1 + (g % 5) * 0.04, 1, 10 + g % 11, 0.0025
  FROM generate_series(1, 300) g;

-- Orders -----------------------------------------------------------------------------------
-- Orders a day from 184 to 2,023, more of the smaller days, so that three years hold about
-- :pedidos orders; two fifths are the first company's.
CREATE TEMP TABLE dia AS
SELECT d::pg_catalog.date AS dia, 184 + floor(power(random(), 1.525) * 1840)::int AS n
  FROM generate_series(current_date - 1095, current_date, interval '1 day') d;
UPDATE dia SET n = greatest(1, round(n * :pedidos / (SELECT sum(n) FROM dia)::numeric))
 WHERE :pedidos < 900000;

CREATE TEMP TABLE ped AS
SELECT 10000000 + row_number() OVER (ORDER BY d.dia, k) AS seq, d.dia, k, (current_date::pg_catalog.date - d.dia) AS idade,
       CASE WHEN random() < 0.4 THEN 1 ELSE 2 END AS empresa, 1 + floor(random() * 3000)::int AS cli,
       random() AS r_sit, random() AS r_fat, random() AS r_cat, random() AS r_esp, random() AS r_usr, random() AS r_eq
  FROM dia d, generate_series(1, d.n) k;

INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_criacao,
  data_chegada, data_entrega, codigo_cliente, codigo_representante, sequencial_regiao_venda,
  sequencial_categoria_pedido, id_especie_cobranca, sequencial_condicao_pagamento, sequencial_tabela_preco,
  id_equipe_venda, usuario_digitacao, situacao, fechado, data_faturamento, tipo_frete, mercado, situacao_sintegra,
  codigo_modalidade_frete, desconto_promocional, desconto_concedido, desconto_duplicata, desconto_especial,
  pedido_cliente, valor_frete, reentrega, pedido_plataforma, ordem_carregamento)
SELECT p.seq, p.seq::text, p.empresa, p.dia, p.dia + make_interval(hours => 6 + p.k % 12), p.dia, p.dia + 1 + p.k % 3,
       100000 + p.cli, CASE WHEN p.cli % 20 = 0 THEN 2 ELSE 1001 + p.cli % 60 END, 1 + p.cli % 3,
       CASE WHEN p.r_cat < 0.9 THEN 1 WHEN p.r_cat < 0.98 THEN 2 ELSE 3 END,
       CASE WHEN p.r_esp < 0.8 THEN 601 WHEN p.r_esp < 0.9 THEN 602 ELSE 603 END, 1 + p.cli % 2, 1,
       CASE WHEN p.r_eq < 0.15 THEN 1 END,
       CASE WHEN p.r_usr < 0.5 THEN 'VENDEDOR' WHEN p.r_usr < 0.8 THEN 'ADMIN' ELSE 'SUPERVISOR' END,
       s.situacao, CASE WHEN s.situacao IN ('A', 'E') AND p.r_fat < 0.2 THEN 0 ELSE 1 END,
       CASE WHEN s.situacao = 'F' THEN p.dia + floor(p.r_fat * 3)::int END,
       'C', 'I', 'H', 1, 0, 0, 0, 0, 'S/N', 0, 0, 0, 0
  FROM ped p,
       LATERAL (SELECT CASE WHEN p.idade > 3 THEN
                         CASE WHEN p.r_sit < 0.92 THEN 'F' WHEN p.r_sit < 0.98 THEN 'C' ELSE 'R' END
                       ELSE CASE WHEN p.r_sit < 0.55 THEN 'A' WHEN p.r_sit < 0.85 THEN 'E' WHEN p.r_sit < 0.95 THEN 'F'
                                 ELSE 'C' END END AS situacao) s;

-- Manifests: twenty orders a manifest, by company and day of the invoice (or of the order for the
-- open ones of the last days on a manifest already).
CREATE TEMP TABLE carga AS
SELECT p.sequencial_pedido, p.codigo_empresa, coalesce(p.data_faturamento, p.data_emissao) AS dia,
       50000000 + dense_rank() OVER (ORDER BY coalesce(p.data_faturamento, p.data_emissao), p.codigo_empresa) * 200
         + (row_number() OVER (PARTITION BY coalesce(p.data_faturamento, p.data_emissao), p.codigo_empresa
                               ORDER BY p.sequencial_pedido) - 1) / 20 AS romaneio,
       1 + (row_number() OVER (PARTITION BY coalesce(p.data_faturamento, p.data_emissao), p.codigo_empresa
                               ORDER BY p.sequencial_pedido) - 1) % 20 AS ordem
  FROM varno_ven.pedido p
 WHERE p.sequencial_pedido >= 10000000
   AND (p.situacao = 'F' OR (p.situacao = 'A' AND p.fechado = 1 AND p.sequencial_pedido % 2 = 0));
INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, data, data_saida, liberado, expedido, situacao,
                                observacoes, tipo_transporte, local_expedicao, codigo_modalidade_frete, usuario_visto)
SELECT romaneio, min(codigo_empresa), min(dia), min(dia), 1, CASE WHEN min(dia) < current_date THEN 1 ELSE 0 END, 'A',
       'CARGA ' || romaneio, 'PR', 'L', 0, 'ADMIN'
  FROM carga GROUP BY romaneio;
UPDATE varno_ven.pedido p SET sequencial_romaneio = c.romaneio, ordem_carregamento = c.ordem,
       usuario_inclusao_romaneio = 'ADMIN', data_inclusao_romaneio = c.dia
  FROM carga c WHERE c.sequencial_pedido = p.sequencial_pedido;

-- Items: 1 to 5 an order, through the item model: the before-trigger fills the product code and the
-- quantity to invoice. The after-trigger would sum an order again for each of its items; it is
-- off for the load and the orders' totals are written once below with the same rule.
ALTER TABLE varno_ven.item_pedido DISABLE TRIGGER item_pedido_total_pedido;
INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, sequencial_produto, tipo_unidade_medida,
  quantidade, quantidade_original, valor_unitario, valor_unitario_tabela, desconto, expedido, quantidade_peso,
  quantidade_expedido, peso_medio_estoque, modo_embarque, rotulo)
SELECT p.sequencial_pedido * 10 + i, p.sequencial_pedido, pr.sequencial_produto, u.tipo,
       u.qtd, u.qtd, pr.preco, pr.preco, 0,
       CASE WHEN p.situacao = 'F' THEN 1 ELSE 0 END,
       CASE WHEN p.situacao = 'F' AND (u.tipo = 'P' OR pr.kg) THEN round(u.qtd * (0.95 + 0.1 * u.r), 3) END,
       CASE WHEN p.situacao = 'F' AND u.tipo = 'U' THEN u.qtd END,
       CASE WHEN u.tipo = 'U' THEN pr.peso_liquido END,
       CASE WHEN i = 1 THEN 'B' ELSE 'L' END,
       CASE WHEN u.r < 0.01 THEN 'CANCELADO' END
  FROM varno_ven.pedido p,
       generate_series(1, 1 + (p.sequencial_pedido * 7919) % 5) i,
       LATERAL (SELECT x.sequencial_produto, x.peso_liquido, x.codigo_unidade_medida = 'UN' AS un,
                       coalesce(x.codigo_unidade_peso, x.codigo_unidade_medida) = 'KG' AS kg,
                       round((12 + (x.sequencial_produto % 40))::numeric, 2) AS preco
                  FROM varno_ven.produto x
                 WHERE x.sequencial_produto = 200001 + (p.sequencial_pedido * 31 + i * 17) % 300) pr,
       LATERAL (SELECT CASE WHEN pr.un OR i % 2 = 0 THEN 'U' ELSE 'P' END AS tipo,
                       CASE WHEN pr.un OR i % 2 = 0 THEN (1 + (p.sequencial_pedido + i) % 50)::numeric
                            ELSE round((5 + (p.sequencial_pedido * i) % 195 + ((p.sequencial_pedido % 1000) / 1000.0))::numeric, 3)
                       END AS qtd,
                       ((p.sequencial_pedido * 13 + i) % 1000) / 1000.0 AS r) u
 WHERE p.sequencial_pedido >= 10000000;
ALTER TABLE varno_ven.item_pedido ENABLE TRIGGER item_pedido_total_pedido;
-- What the after-trigger stores: varno_ven.valor_pedido of each order.
UPDATE varno_ven.pedido p SET valor_total = t.valor
  FROM (SELECT i.sequencial_pedido,
               coalesce(sum(varno_ven_pkg_item_pedido.calcular_valor_total(i.expedido, i.tipo_unidade_medida,
                 i.quantidade_peso, i.valor_unitario, i.quantidade_expedido, i.quantidade, i.peso_medio_estoque,
                 pr.codigo_unidade_peso, pr.codigo_unidade_medida, pr.peso_liquido, cfg.codigo_pais_empresa,
                 tp.codigo_indice, cfg.moeda_estrangeira1, 2, i.desconto))
                 FILTER (WHERE coalesce(i.rotulo, ' ') <> 'CANCELADO'), 0) AS valor
          FROM varno_ven.item_pedido i
          JOIN varno_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto
          JOIN varno_ven.pedido o ON o.sequencial_pedido = i.sequencial_pedido
          LEFT JOIN varno_ven.tabela_preco tp ON tp.sequencial_tabela_preco = o.sequencial_tabela_preco
          LEFT JOIN varno.config_varno cfg ON true
         WHERE i.sequencial_pedido >= 10000000
         GROUP BY i.sequencial_pedido) t
 WHERE p.sequencial_pedido = t.sequencial_pedido AND p.valor_total IS DISTINCT FROM t.valor;

-- Invoices of the invoiced orders: one live invoice each; one in fifty had a cancelled one first.
INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, data_emissao,
                                  sequencial_pedido, sequencial_romaneio, situacao, valor_total, modelo_documento)
SELECT p.sequencial_pedido, p.codigo_empresa, p.sequencial_pedido - 10000000, '1', p.data_faturamento,
       p.sequencial_pedido, p.sequencial_romaneio, 'I', p.valor_total, '55'
  FROM varno_ven.pedido p WHERE p.sequencial_pedido >= 10000000 AND p.situacao = 'F';
INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, data_emissao,
                                  sequencial_pedido, sequencial_romaneio, situacao, valor_total, modelo_documento)
SELECT p.sequencial_pedido + 20000000, p.codigo_empresa, p.sequencial_pedido + 10000000, '1', p.data_faturamento,
       p.sequencial_pedido, p.sequencial_romaneio, 'C', p.valor_total, '55'
  FROM varno_ven.pedido p WHERE p.sequencial_pedido >= 10000000 AND p.situacao = 'F' AND p.sequencial_pedido % 50 = 0;

-- Return bulletins of one invoiced order in a hundred; those older than ten days were delivered
-- again on a later manifest, the recent ones wait for a re-delivery.
INSERT INTO varno_ven.boletim_ocorrencia_dev (id_boletim_ocorrencia_dev, codigo_empresa, codigo_cliente, data,
                                             refaturamento, pendente_refaturamento, operacao, sequencial_pedido, usuario)
SELECT p.sequencial_pedido, p.codigo_empresa, p.codigo_cliente, p.data_faturamento + interval '2 day', 0, 0,
       CASE WHEN p.sequencial_pedido % 500 < 400 THEN 'R' ELSE 'D' END, p.sequencial_pedido, 'ADMIN'
  FROM varno_ven.pedido p
 WHERE p.sequencial_pedido >= 10000000 AND p.situacao = 'F' AND p.sequencial_pedido % 100 = 3;
INSERT INTO varno_ven.controle_pedido_entregas (id_controle_pedido_entrega, sequencial_pedido, sequencial_romaneio,
                                               sequencial_romaneio_reentrega, situacao, data, id_boletim_ocorrencia_dev)
SELECT b.id_boletim_ocorrencia_dev, b.sequencial_pedido, p.sequencial_romaneio, p.sequencial_romaneio + 1, 'F',
       b.data + interval '1 day', b.id_boletim_ocorrencia_dev
  FROM varno_ven.boletim_ocorrencia_dev b JOIN varno_ven.pedido p ON p.sequencial_pedido = b.sequencial_pedido
 WHERE b.id_boletim_ocorrencia_dev >= 10000000 AND b.operacao = 'R' AND b.data < current_date - 10;

-- Price releases (about 30 a day) and credit requests (about 15 a day).
INSERT INTO varno_ven.liberacao_preco (id_liberacao_preco, codigo_empresa, codigo_cliente, codigo_representante,
  sequencial_tabela_preco, sequencial_condicao_pagamento, sequencial_produto, preco_anterior, preco_liberado,
  data_vencimento, comissao, altera_comissao, preco_custo_anterior, preco_custo_liberado, altera_preco_custo,
  venda_liberada, liberado_preco_fora_alcada, peso_minimo_liberacao, rede, usuario)
SELECT 1000000 + g, 1 + g % 2, 100001 + g % 3000, 1001 + g % 60, 1, 1 + g % 2, 200001 + g % 300,
       20 + g % 30, 18 + g % 30, current_date - 1095 + g / 30, 0, 0, 10, 10, 0, 1, 0, 0, 0, 'SUPERVISOR'
  FROM generate_series(1, 33000) g;
INSERT INTO varno_fin.limite_solicitacao (id_limite_solicitacao, codigo_cliente, data, usuario, valor_solicitado,
  motivo, situacao, data_situacao, valor_anterior, origem)
SELECT 1000000 + g, 100001 + (g * 7) % 3000, (current_date - 1095) + g * interval '96 minute', 'VENDEDOR', 1000 + g % 50 * 100,
       'AUMENTO DE COMPRAS', (ARRAY['P', 'E', 'A', 'C'])[1 + g % 4], (current_date - 1095) + g * interval '96 minute', 500, 'MA'
  FROM generate_series(1, 16500) g;

DROP TABLE dia, ped, carga;
