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
UPDATE varno_fin.cliente SET id_setor_entrega = 1, horario_entrega = '06:00 às 10:00'
 WHERE codigo_cliente IN (106, 107) AND id_setor_entrega IS NULL;
UPDATE varno_fin.cliente SET id_setor_entrega = 3 WHERE codigo_cliente IN (104, 108) AND id_setor_entrega IS NULL;

-- Customer 108 is blocked for credit analysis since last week.
UPDATE varno_fin.cliente SET sequencial_situacao_cliente = 2, bloqueio_limite = 1 WHERE codigo_cliente = 108;

-- Boxes, weights and volumes of the products (a box of cuts weighs about 20 kg).
INSERT INTO varno_ven.produto (codigo_produto, descricao, codigo_material, codigo_unidade_medida, codigo_unidade_peso,
                               peso_bruto, peso_liquido, quantidade_caixa)
VALUES ('1060', 'ACÉM BOVINO RESFRIADO CX 20 KG', '1060', 'KG', 'KG', 1.04, 1, 1)
ON CONFLICT DO NOTHING;
UPDATE varno_ven.produto SET quantidade_embalagem = 20, volume = 0.0025,
                             codigo_unidade = COALESCE(codigo_unidade, 'KG')
 WHERE codigo_produto IN ('1010', '1020', '1030', '1040', '1050', '1060');
