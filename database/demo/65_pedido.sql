-- What the order list joins for the demo orders: their agent, price table, payment condition and
-- collection species, a sales team of the seller, and one overdue title so that putting an order
-- of customer 102 on a manifest asks for a supervisor.
SET client_min_messages = warning;
SET ROLE "VARNO";

INSERT INTO varno_ven.representante (codigo_representante, nome_fantasia, id_entidade)
VALUES (2, 'CARLOS VENDEDOR', 2) ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.tabela_preco (sequencial_tabela_preco, numero_tabela, descricao)
VALUES (1, 1, 'Tabela Padrão') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.condicao_pagamento (sequencial_condicao_pagamento, codigo_condicao_pagamento, descricao)
VALUES (1, 1, '28 dias') ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, valida_minimo_parcelas)
VALUES (601, 'Boleto Bancário', 'CO', '0') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao)
VALUES (1, 10, 'Equipe Centro-Oeste') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe)
VALUES (1, 'VENDEDOR', 1), (1, 'SUPERVISOR', 1) ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.regiao_usuario (sequencial_regiao_venda, username)
VALUES (1, 'VENDEDOR'), (2, 'VENDEDOR') ON CONFLICT DO NOTHING;

UPDATE varno_ven.pedido
   SET sequencial_tabela_preco = COALESCE(sequencial_tabela_preco, 1),
       sequencial_condicao_pagamento = COALESCE(sequencial_condicao_pagamento, 1),
       id_especie_cobranca = COALESCE(id_especie_cobranca, 601),
       codigo_modalidade_frete = COALESCE(codigo_modalidade_frete, 0),
       data_criacao = COALESCE(data_criacao, data_emissao);

UPDATE varno_ven.parametros SET valida_cliente_dev_romaneio = 1, validar_tipo_frete_romaneio = 1
 WHERE codigo_empresa = 1;
INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, codigo_empresa_local,
                                      id_especie_cobranca, codigo_cliente, numero_titulo, data_vencimento, valor)
VALUES (6501, 1, 1, 601, 102, '6501/1', CURRENT_DATE - 12, 1935.50) ON CONFLICT DO NOTHING;

RESET ROLE;
