-- The rest of the week's registers, after every other demo file: the chain's two further stores
-- and the blocked customer get what the other customers got (entity, agent, price table, credit
-- situation), and the products their boxes.
SET client_min_messages = warning;

INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, cep, ativa)
SELECT 1000 + c.codigo_cliente, 3000 + c.codigo_cliente, c.razao_social, c.nome_fantazia, c.razao_social, c.cgc, c.cep, 1
  FROM varno_fin.cliente c
 WHERE c.id_entidade IS NULL
ON CONFLICT DO NOTHING;
UPDATE varno_fin.cliente SET id_entidade = 1000 + codigo_cliente WHERE id_entidade IS NULL;
INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante)
SELECT c.codigo_cliente, 2 FROM varno_fin.cliente c
 WHERE NOT EXISTS (SELECT 1 FROM varno_fin.cliente_representante x WHERE x.codigo_cliente = c.codigo_cliente);
INSERT INTO varno_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco, padrao)
SELECT c.codigo_cliente, 1, 1 FROM varno_fin.cliente c
 WHERE NOT EXISTS (SELECT 1 FROM varno_fin.cliente_tabela_preco x WHERE x.codigo_cliente = c.codigo_cliente);
UPDATE varno_fin.cliente SET sequencial_situacao_cliente = 1, limite_credito = 30000, limite_pedido = 8000
 WHERE sequencial_situacao_cliente IS NULL;
-- Each store in the sector of its city (Aparecida in the south, Anápolis in the north).
UPDATE varno_fin.cliente SET id_setor_entrega = CASE codigo_cliente WHEN 106 THEN 1 ELSE 2 END,
                             horario_entrega = '06:00 às 10:00'
 WHERE codigo_cliente IN (106, 107) AND id_setor_entrega IS NULL;
UPDATE varno_fin.cliente SET id_setor_entrega = 3 WHERE codigo_cliente IN (104, 108) AND id_setor_entrega IS NULL;

-- Customer 108 is blocked for credit analysis since last week: while blocked it buys cash only.
-- Its situation is given the cash condition (the one every customer may also use), and its
-- orders are on it, paid cash.
UPDATE varno_fin.cliente SET sequencial_situacao_cliente = 2, bloqueio_limite = 1 WHERE codigo_cliente = 108;
INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
VALUES (2, 2, 'À vista') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.parcela_condicao (sequencial_condicao_pagamento, numero_parcela, dias)
SELECT 2, 1, 0 WHERE NOT EXISTS (SELECT 1 FROM varno_ven.parcela_condicao WHERE sequencial_condicao_pagamento = 2);
INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, principal)
SELECT s.situacao, 2, s.principal FROM (VALUES (1, 0), (2, 1)) s (situacao, principal)
 WHERE NOT EXISTS (SELECT 1 FROM varno_fin.condicao_situacao x
                    WHERE x.sequencial_situacao_cliente = s.situacao AND x.sequencial_condicao_pagamento = 2);
INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
VALUES (2, 602, 0) ON CONFLICT DO NOTHING;
UPDATE varno_ven.pedido SET sequencial_condicao_pagamento = 2, id_especie_cobranca = 602 WHERE codigo_cliente = 108;

-- Boxes, weights and volumes of the products (a box of cuts weighs about 20 kg).
INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_material, codigo_unidade_medida, codigo_unidade_peso,
                               peso_bruto, peso_liquido, quantidade_caixa)
VALUES ('1060', 'ACÉM BOVINO RESFRIADO CX 20 KG', '1060', 'KG', 'KG', 1.04, 1, 1)
ON CONFLICT DO NOTHING;
UPDATE varno_ven.produto SET quantidade_embalagem = 20, volume = 0.0025,
                             codigo_unidade = COALESCE(codigo_unidade, 'KG')
 WHERE codigo_produto IN ('1010', '1020', '1030', '1040', '1050', '1060');

-- Order 5005 is paid by card through a payment link: authorised, with its transaction history.
INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, valida_minimo_parcelas)
VALUES (603, 'Cartão de Crédito (link de pagamento)', 'CT', '0') ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.especie_cobranca_repres (codigo_representante, id_especie_cobranca, pedido_minimo)
VALUES (2, 603, 0) ON CONFLICT DO NOTHING;
UPDATE varno_ven.pedido SET id_especie_cobranca = 603, cartao_situacao = 'A' WHERE sequencial_pedido = 5005;
INSERT INTO varno_ven.motivo_autorizacao_pagamento (codigo_resposta, significado)
VALUES ('00', 'Transação autorizada') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.historico_transacao_cartao (id_historico_transacao_cartao, sequencial_pedido, operacao, data,
                                                  data_evento, vigencia_autorizacao, valor, status, bandeira,
                                                  codigo_autorizacao, motivo)
VALUES (1, 5005, 'A', CURRENT_DATE + time '08:10', CURRENT_DATE + time '08:12', CURRENT_DATE + 7, 2100.00, 7, 'VISA',
        '482913', '00'),
       (2, 5005, 'P', CURRENT_DATE + time '09:00', CURRENT_DATE + time '09:00', CURRENT_DATE + 7, 2100.00, 7, 'VISA',
        '482913', '00');
-- The card operations of the demo number their history from here on.
SELECT setval('varno_ven.sq_historico_transacao_cartao',
              (SELECT max(id_historico_transacao_cartao)::bigint FROM varno_ven.historico_transacao_cartao));
