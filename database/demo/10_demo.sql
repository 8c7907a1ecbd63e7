-- A small coherent demo: two companies of a meat distributor, three users, a few customers,
-- closed orders and manifests of today (CURRENT_DATE, so the manifest list always shows them).
SET client_min_messages = warning;
SET ROLE "VARNO";

INSERT INTO varno.config_varno (id_config_varno, forma_faturamento, filtro_preferencia_fat_carga, utiliza_tabela_preco,
                                calculo_faturamento, codigo_pais_empresa)
VALUES (1, 'R', 0, 1, 'METODO_C', 1058);

INSERT INTO varno_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cgc, inscricao_estadual, ramo_atividade,
                               endereco, numero, bairro, cidade, uf, cep, telefone, email)
VALUES
  (1, 'Frigorífico Varno Ltda', 'Varno Carnes', '12.345.678/0001-90', '123456789', 'FRIG',
   'Rodovia BR-153', 'Km 12', 'Distrito Industrial', 'Goiânia', 'GO', '74000-000', '(62) 3000-1000', 'contato@varno.example'),
  (2, 'Varno Distribuidora de Alimentos Ltda', 'Varno Distribuidora', '12.345.678/0002-71', '987654321', 'DIST',
   'Av. das Indústrias', '450', 'Jardim Europa', 'Anápolis', 'GO', '75000-000', '(62) 3000-2000', 'vendas@varno.example');

INSERT INTO varno_ven.parametros (codigo_empresa, frete_padrao, desabilitar_pesagem_balancao, permite_pesagem_mult_romaneio,
                                  utiliza_monitoramento_viagem, layout_integracao, integra_safe_trace, versao_xml_nfe,
                                  tipo_nome_cliente, mail_faturamento_saida)
VALUES (1, 0, 0, 0, 1, 'R', 1, '4.00', 'R', 'faturamento@varno.example'),
       (2, 1, 1, 1, 0, NULL, 0, '4.00', 'F', NULL);

INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES
  (1, 1, 'GOIANIA', 'GO', 5208707),
  (2, 2, 'ANAPOLIS', 'GO', 5201108),
  (3, 3, 'BRASILIA', 'DF', 5300108),
  (4, 4, 'UBERLANDIA', 'MG', 3170206);
INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES
  ('74000-000', 'Rua 1', 1, 'Centro'),
  ('70040-010', 'Setor Comercial Sul', 3, 'Asa Sul');

INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao, codigo_empresa) VALUES
  (1, 'GOIÂNIA CAPITAL', 1), (2, 'ENTORNO DF', 1), (3, 'TRIÂNGULO MINEIRO', 2);

INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual,
                               endereco, numero, bairro, id_cidade, uf, cep, sequencial_regiao_venda)
VALUES
  (101, 'Supermercado Bom Preço Ltda', 'Bom Preço', 'J', '11.222.333/0001-44', '101010101', 'Av. Goiás', '100', 'Centro', 1, 'GO', '74000-000', 1),
  (102, 'Açougue Boi Nobre Ltda', 'Boi Nobre', 'J', '22.333.444/0001-55', '202020202', 'Rua 7', '12', 'Setor Oeste', 1, 'GO', '74000-000', 1),
  (103, 'Churrascaria Planalto Ltda', 'Planalto Grill', 'J', '33.444.555/0001-66', '0730000100', 'SCS Quadra 2', 's/n', 'Asa Sul', 3, 'DF', '70040-010', 2),
  (104, 'Restaurante Sabor Mineiro Ltda', 'Sabor Mineiro', 'J', '44.555.666/0001-77', '0620000200', 'Av. Rondon Pacheco', '900', 'Tibery', 4, 'MG', NULL, 3),
  (105, 'João da Silva', 'Mercearia do João', 'F', '123.456.789-09', NULL, 'Rua das Flores', '5', 'Vila Nova', 2, 'GO', NULL, 1);

INSERT INTO varno_ven.entidade (id_entidade, nome, cgc) VALUES
  (1, 'ADMINISTRADOR DO SISTEMA', NULL), (2, 'CARLOS VENDEDOR', NULL), (3, 'MARIA SUPERVISORA', NULL),
  (4, 'JOSÉ MOTORISTA', NULL), (5, 'PEDRO AJUDANTE', NULL), (6, 'ANTÔNIO MOTORISTA', NULL);

INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, id_entidade, motorista,
                                  permite_cliente_dev_romaneio, libera_pedido_sem_sintegra, permite_liberar_preco_venda,
                                  visualiza_pedidos_usuario, altera_pedido_aprovado, cancelar_pedido, visualizar_regioes)
VALUES
  (1, 'ADMINISTRADOR DO SISTEMA', 'ADMIN',      1, 1, 0, 1, 1, 1, 0, 1, 1, 1),
  (2, 'CARLOS VENDEDOR',          'VENDEDOR',   1, 2, 0, 0, 0, 0, 1, 0, 0, 0),
  (3, 'MARIA SUPERVISORA',        'SUPERVISOR', 1, 3, 0, 1, 1, 1, 0, 1, 1, 1),
  (4, 'JOSÉ MOTORISTA',           NULL,         1, 4, 1, 0, 0, 0, 0, 0, 0, 0),
  (5, 'PEDRO AJUDANTE',           NULL,         1, 5, 0, 0, 0, 0, 0, 0, 0, 0),
  (6, 'ANTÔNIO MOTORISTA',        NULL,         2, 6, 1, 0, 0, 0, 0, 0, 0, 0);

-- ADMIN and SUPERVISOR work in both companies; VENDEDOR only in the first and may not delete.
INSERT INTO varno.usuario_empresa (username, codigo_empresa, no_insert, no_update, no_delete) VALUES
  ('ADMIN', 1, 0, 0, 0), ('ADMIN', 2, 0, 0, 0),
  ('SUPERVISOR', 1, 0, 0, 0), ('SUPERVISOR', 2, 0, 0, 0),
  ('VENDEDOR', 1, 0, 0, 1);
INSERT INTO varno_ven.permissao_cancelar_romaneio (codigo_empresa, usuario) VALUES
  (1, 'ADMIN'), (2, 'ADMIN'), (1, 'SUPERVISOR'), (2, 'SUPERVISOR');

INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa, consulta_sit_cliente_sefaz, gerar_nota_remessa)
VALUES (1, 'VENDA NORMAL', 1, 1, 0), (2, 'BONIFICAÇÃO', 1, 0, 0), (3, 'VENDA ANTIGA', 0, 0, 0);

INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, utiliza_sistema_monitoramento) VALUES
  (1, 'Transportes Rápido Cerrado Ltda', '55.666.777/0001-88', 1),
  (2, 'Frota Própria Varno', '12.345.678/0001-90', 0);
INSERT INTO varno_fro.equipamento (codigo_equipamento, descricao, placa, uf_placa) VALUES
  (1, 'CAMINHÃO BAÚ REFRIGERADO VW 24.280', 'ABC1D23', 'GO'),
  (2, 'CAMINHÃO TOCO REFRIGERADO MB 1719', 'XYZ9K87', 'GO');
INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao) VALUES
  (1, 1, 'S01', 'SETOR SUL'), (2, 1, 'S02', 'SETOR NORTE'), (3, 2, 'S01', 'TRIÂNGULO');
INSERT INTO varno_ven.armazem_exportacao (id_armazem_exportacao, nome) VALUES (1, 'ARMAZÉM PORTO SECO ANÁPOLIS');
INSERT INTO varno_ven.tipo_operacao_transp (id_tipo_operacao_transp, descricao) VALUES (1, 'ENTREGA'), (2, 'TRANSFERÊNCIA');
INSERT INTO varno_ven.motivo_cancelamento_romaneio (id_motivo_cancelamento, descricao) VALUES
  (1, 'VEÍCULO QUEBRADO'), (2, 'CARGA REPROGRAMADA'), (3, 'ERRO DE DIGITAÇÃO');

INSERT INTO varno_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES
  (1, 'EXPEDIÇÃO', 1), (2, 'RECEBIMENTO DE GADO', 0);
INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, placa, tara, peso_bruto, data_criacao, data_tara)
VALUES (1, 1, 1, 'ABC1D23', 9800, 21350, CURRENT_DATE + time '06:10', CURRENT_DATE + time '06:10');
SELECT setval('varno_pec.sq_pesagem', 100);

-- Manifests of today: one being assembled, one released for invoicing, one cancelled.
INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, data, observacoes,
                                data_saida, frete, placa_veiculo, uf_placa, tipo_transporte, codigo_veiculo, codigo_motorista,
                                sequencial_regiao_venda, codigo_entregador, liberado, expedido, valor_frete, id_pesagem,
                                local_expedicao, id_setor_entrega, codigo_modalidade_frete, situacao, horario_saida,
                                usuario_visto, data_visto)
VALUES
  (1001, 1, 2, CURRENT_DATE, 'Entrega Goiânia - manhã', CURRENT_DATE, 'E', 'ABC1D23', 'GO', 'PR', 1, 4,
   1, 5, 0, 0, 0, 1, 'L', 1, 0, 'A', '07:30', 'ADMIN', CURRENT_DATE + time '05:45'),
  (1002, 1, 1, CURRENT_DATE, 'Entrega Brasília', CURRENT_DATE, 'E', 'XYZ9K87', 'GO', 'TE', 2, NULL,
   2, NULL, 1, 0, 850.00, NULL, 'L', 2, 0, 'A', '09:00', 'SUPERVISOR', CURRENT_DATE + time '06:20'),
  (1003, 1, 2, CURRENT_DATE, 'Carga cancelada', NULL, 'E', 'ABC1D23', 'GO', 'PR', 1, 4,
   1, NULL, 0, 0, 0, NULL, 'L', 1, 0, 'C', NULL, 'ADMIN', CURRENT_DATE + time '05:50'),
  (2001, 2, 2, CURRENT_DATE, 'Triângulo Mineiro', CURRENT_DATE + 1, 'D', 'XYZ9K87', 'GO', 'PR', 2, 6,
   3, NULL, 0, 0, 0, NULL, 'L', 3, 1, 'A', NULL, 'ADMIN', CURRENT_DATE + time '07:00');
UPDATE varno_ven.romaneio SET data_cancelamento = CURRENT_DATE + time '08:00', usuario_cancelamento = 'ADMIN',
                              id_motivo_cancelamento = 2
 WHERE sequencial_romaneio = 1003;
INSERT INTO varno_ven.safetrace (id_safetrace, sequencial_romaneio, status) VALUES (1, 1001, 'P'), (2, 1002, 'E');
SELECT setval('varno_ven.sq_romaneio', 5000);
SELECT setval('varno_ven.sq_safetrace', 100);

-- Closed orders of today; four are on manifests, two wait for one.
INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega, codigo_cliente,
                              codigo_representante, sequencial_regiao_venda, sequencial_categoria_pedido, tipo_frete,
                              local_expedicao, situacao, fechado, sequencial_romaneio, ordem_carregamento,
                              usuario_inclusao_romaneio, data_inclusao_romaneio, valor_total, peso_bruto, usuario_digitacao)
VALUES
  (5001, '5001', 1, CURRENT_DATE, CURRENT_DATE, 101, 2, 1, 1, 'C', 'L', 'A', 1, 1001, 1, 'ADMIN', CURRENT_DATE, 4280.00, 420, 'VENDEDOR'),
  (5002, '5002', 1, CURRENT_DATE, CURRENT_DATE, 102, 2, 1, 1, 'C', 'L', 'A', 1, 1001, 2, 'ADMIN', CURRENT_DATE, 1935.50, 190, 'VENDEDOR'),
  (5003, '5003', 1, CURRENT_DATE, CURRENT_DATE, 103, 2, 2, 1, 'C', 'L', 'A', 1, 1002, 1, 'SUPERVISOR', CURRENT_DATE, 7650.00, 650, 'VENDEDOR'),
  (5004, '5004', 1, CURRENT_DATE, CURRENT_DATE + 1, 105, 2, 1, 2, 'F', 'L', 'A', 1, NULL, NULL, NULL, NULL, 320.00, 35, 'VENDEDOR'),
  (5005, '5005', 1, CURRENT_DATE, CURRENT_DATE + 1, 101, 2, 1, 1, 'C', 'L', 'P', 1, NULL, NULL, NULL, NULL, 2100.00, 200, 'VENDEDOR'),
  (6001, '6001', 2, CURRENT_DATE, CURRENT_DATE + 1, 104, 2, 3, 1, 'F', 'L', 'A', 1, 2001, 1, 'ADMIN', CURRENT_DATE, 5320.00, 480, 'ADMIN');

INSERT INTO varno_ven.item_pedido (sequencial_item_pedido, sequencial_pedido, codigo_produto, descricao_produto, quantidade,
                                   quantidade_item_fator, valor_unitario, valor_total, peso_bruto, rotulo)
VALUES
  (1, 5001, '1010', 'PICANHA BOVINA RESFRIADA KG', 120, 120, 24.00, 2880.00, 125, NULL),
  (2, 5001, '1020', 'ALCATRA BOVINA RESFRIADA KG', 100, 100, 14.00, 1400.00, 105, NULL),
  (3, 5002, '1030', 'COSTELA BOVINA CONGELADA KG', 190, 190, 10.19, 1935.50, 190, NULL),
  (4, 5003, '1010', 'PICANHA BOVINA RESFRIADA KG', 250, 250, 24.00, 6000.00, 260, NULL),
  (5, 5003, '1040', 'FRALDINHA BOVINA RESFRIADA KG', 110, 110, 15.00, 1650.00, 115, NULL),
  (6, 5004, '1030', 'COSTELA BOVINA CONGELADA KG', 32, 32, 10.00, 320.00, 35, NULL),
  (7, 5005, '1020', 'ALCATRA BOVINA RESFRIADA KG', 150, 150, 14.00, 2100.00, 155, NULL),
  (8, 6001, '1010', 'PICANHA BOVINA RESFRIADA KG', 200, 200, 24.10, 4820.00, 210, NULL),
  (9, 6001, '1050', 'CUPIM BOVINO CONGELADO KG', 50, 50, 10.00, 500.00, 52, NULL);
SELECT setval('varno_ven.sq_pedido', 10000);
SELECT setval('varno_ven.sq_item_pedido', 1000);

-- Manifest 1002 is invoiced: one invoice per order on it.
INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, data_emissao, sequencial_pedido,
                                  sequencial_romaneio, situacao, valor_total)
VALUES (1, 1, 31001, '1', CURRENT_DATE, 5003, 1002, 'I', 7650.00);

RESET ROLE;
