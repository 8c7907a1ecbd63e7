-- Price releases and credit requests in the demo: approval bands (the seller up to 5 % or
-- R$ 1,00 per unit, the supervisor up to 20 % and free outside), entity codes of the demo
-- customers and agent, the customers' credit situation and the credit-request rights.
SET client_min_messages = warning;

UPDATE varno_ven.entidade SET codigo_entidade = id_entidade, fantasia = nome, razao_social = nome
 WHERE codigo_entidade IS NULL;
INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, ativa)
SELECT 1000 + c.codigo_cliente, 1000 + c.codigo_cliente, c.razao_social, c.nome_fantazia, c.razao_social, c.cgc, 1
  FROM varno_fin.cliente c
 WHERE c.codigo_cliente BETWEEN 101 AND 105
ON CONFLICT DO NOTHING;
UPDATE varno_fin.cliente SET id_entidade = 1000 + codigo_cliente
 WHERE codigo_cliente BETWEEN 101 AND 105 AND id_entidade IS NULL;
INSERT INTO varno_fin.representante (codigo_representante, razao_social, id_entidade)
VALUES (2, 'CARLOS VENDEDOR', 2) ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.cliente_representante (codigo_cliente, codigo_representante)
SELECT codigo_cliente, 2 FROM varno_fin.cliente WHERE codigo_cliente BETWEEN 101 AND 105;

INSERT INTO varno_fin.situacao_cliente (sequencial_situacao_cliente, descricao)
VALUES (1, 'NORMAL'), (2, 'BLOQUEADO PARA ANÁLISE') ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.condicao_situacao (sequencial_situacao_cliente, sequencial_condicao_pagamento, principal)
VALUES (1, 1, 1);
UPDATE varno_fin.cliente
   SET sequencial_situacao_cliente = 1, limite_credito = 20000 + 5000 * (codigo_cliente - 101),
       limite_pedido = 8000
 WHERE codigo_cliente BETWEEN 101 AND 105;
INSERT INTO varno_fin.credito_cliente_movimento (codigo_cliente, tipo, valor)
VALUES (101, 'D', 4250.00), (101, 'P', 1830.40), (102, 'D', 1935.50);

UPDATE varno_ven.tabela_preco SET codigo_empresa = 1, tipo_preco = 'UN', cancelado = 0
 WHERE sequencial_tabela_preco = 1;
INSERT INTO varno_ven.tabela_preco_representante (sequencial_tabela_preco, codigo_representante) VALUES (1, 2);
INSERT INTO varno_fin.cliente_tabela_preco (codigo_cliente, sequencial_tabela_preco, padrao)
SELECT codigo_cliente, 1, 1 FROM varno_fin.cliente WHERE codigo_cliente BETWEEN 101 AND 105;

INSERT INTO varno_ven.faixa_liberacao_preco (id_faixa_liberacao_preco, percentual_minimo, percentual_maximo, tipo_faixa)
VALUES (1, 0, 5, 'P'), (2, 0, 1, 'V'), (3, 0, 20, 'P') ON CONFLICT DO NOTHING;
INSERT INTO varno_ven.faixa_liberacao_preco_user (id_faixa_liberacao_preco, usuario)
VALUES (1, 'VENDEDOR'), (2, 'VENDEDOR'), (3, 'SUPERVISOR'), (3, 'ADMIN');

UPDATE varno_ven.parametros SET ativar_controle_anali_credito = 1;
INSERT INTO varno_ven.permissao_analise_credito (codigo_empresa, usuario, solicitar_credito)
SELECT e.codigo_empresa, u.usuario, 1
  FROM varno_fis.empresa e, (VALUES ('VENDEDOR'), ('SUPERVISOR'), ('ADMIN')) u(usuario)
ON CONFLICT DO NOTHING;

UPDATE varno_rh.funcionario SET permite_prec_fora_fx_liberacao = 1 WHERE username IN ('SUPERVISOR', 'ADMIN');
