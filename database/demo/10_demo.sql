-- A distributor's week: two companies of a meat distributor (a slaughterhouse that ships
-- and a distribution branch), three users, carriers with their vehicles and crews, customers of
-- several regions (one blocked, one overdue, three stores of a supermarket chain), closed and
-- open orders of the last days and of tomorrow, and manifests in every state: being assembled,
-- released, shipped, invoiced, cancelled, and one split with a transshipment child. Dates are
-- relative to the day the database is built (CURRENT_DATE), so the list opens on today's work.
SET client_min_messages = warning;
SET ROLE "VARNO";

INSERT INTO varno.config_varno (id_config_varno, forma_faturamento, filtro_preferencia_fat_carga, utiliza_tabela_preco,
                                calculo_faturamento, codigo_pais_empresa)
VALUES (1, 'R', 0, 1, 'METODO_C', 1058);
-- Manifests are released (for expedition or invoicing) from the editor; loading order descends.
UPDATE varno.config_varno SET utiliza_liberacao_romaneio = 1, ordem_carregamento_romaneio = 1;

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

-- The states of the federation (plates and addresses pick from them).
INSERT INTO varno_mat.estado (uf, nome, codigo_regiao) VALUES
  ('AC', 'ACRE', 1), ('AL', 'ALAGOAS', 2), ('AP', 'AMAPÁ', 1), ('AM', 'AMAZONAS', 1), ('BA', 'BAHIA', 2),
  ('CE', 'CEARÁ', 2), ('DF', 'DISTRITO FEDERAL', 5), ('ES', 'ESPÍRITO SANTO', 3), ('GO', 'GOIÁS', 5),
  ('MA', 'MARANHÃO', 2), ('MT', 'MATO GROSSO', 5), ('MS', 'MATO GROSSO DO SUL', 5), ('MG', 'MINAS GERAIS', 3),
  ('PA', 'PARÁ', 1), ('PB', 'PARAÍBA', 2), ('PR', 'PARANÁ', 4), ('PE', 'PERNAMBUCO', 2), ('PI', 'PIAUÍ', 2),
  ('RJ', 'RIO DE JANEIRO', 3), ('RN', 'RIO GRANDE DO NORTE', 2), ('RS', 'RIO GRANDE DO SUL', 4),
  ('RO', 'RONDÔNIA', 1), ('RR', 'RORAIMA', 1), ('SC', 'SANTA CATARINA', 4), ('SP', 'SÃO PAULO', 3),
  ('SE', 'SERGIPE', 2), ('TO', 'TOCANTINS', 1)
ON CONFLICT DO NOTHING;

INSERT INTO varno_fin.cidade (id_cidade, codigo, descricao, uf, codigo_municipio_ibge) VALUES
  (1, 1, 'GOIANIA', 'GO', 5208707),
  (2, 2, 'ANAPOLIS', 'GO', 5201108),
  (3, 3, 'BRASILIA', 'DF', 5300108),
  (4, 4, 'UBERLANDIA', 'MG', 3170206),
  (5, 5, 'APARECIDA DE GOIANIA', 'GO', 5201405),
  (6, 6, 'UBERABA', 'MG', 3170107);
INSERT INTO varno_fin.cep (cep, logradouro, codigo_cidade, bairro) VALUES
  ('74000-000', 'Rua 1', 1, 'Centro'),
  ('70040-010', 'Setor Comercial Sul', 3, 'Asa Sul'),
  ('38400-000', 'Av. Rondon Pacheco', 4, 'Tibery'),
  ('75000-000', 'Rua das Flores', 2, 'Vila Nova'),
  ('75110-000', 'Av. Brasil Sul', 2, 'Jundiaí'),
  ('74980-000', 'Av. Independência', 5, 'Cidade Livre'),
  ('38010-000', 'Av. Leopoldino de Oliveira', 6, 'Centro');

INSERT INTO varno_fin.regiao_venda (sequencial_regiao_venda, descricao, codigo_empresa) VALUES
  (1, 'GOIÂNIA CAPITAL', 1), (2, 'ENTORNO DF', 1), (3, 'TRIÂNGULO MINEIRO', 2);

-- National holidays of this year and the next (no deliveries), and the cities' own days.
INSERT INTO varno_fin.feriado (data, codigo_empresa, descricao)
SELECT make_date(a.ano, f.mes, f.dia), e.codigo_empresa, f.descricao
  FROM (VALUES (1, 1, 'CONFRATERNIZAÇÃO UNIVERSAL'), (21, 4, 'TIRADENTES'), (1, 5, 'DIA DO TRABALHO'),
               (7, 9, 'INDEPENDÊNCIA DO BRASIL'), (12, 10, 'NOSSA SENHORA APARECIDA'), (2, 11, 'FINADOS'),
               (15, 11, 'PROCLAMAÇÃO DA REPÚBLICA'), (20, 11, 'DIA DA CONSCIÊNCIA NEGRA'), (25, 12, 'NATAL')) f(dia, mes, descricao),
       (SELECT EXTRACT(YEAR FROM CURRENT_DATE)::int AS ano UNION SELECT EXTRACT(YEAR FROM CURRENT_DATE)::int + 1) a,
       (VALUES (1), (2)) e(codigo_empresa);
INSERT INTO varno_ven.feriado_cidade (id_feriado_cidade, id_cidade, data, descricao)
SELECT row_number() OVER (), c.id_cidade, make_date(a.ano, c.mes, c.dia), c.descricao
  FROM (VALUES (1, 24, 10, 'ANIVERSÁRIO DE GOIÂNIA'), (2, 31, 7, 'ANIVERSÁRIO DE ANÁPOLIS'),
               (3, 21, 4, 'ANIVERSÁRIO DE BRASÍLIA'), (4, 31, 8, 'ANIVERSÁRIO DE UBERLÂNDIA')) c(id_cidade, dia, mes, descricao),
       (SELECT EXTRACT(YEAR FROM CURRENT_DATE)::int AS ano UNION SELECT EXTRACT(YEAR FROM CURRENT_DATE)::int + 1) a;

INSERT INTO varno_fin.cliente (codigo_cliente, razao_social, nome_fantazia, tipo_pessoa, cgc, inscricao_estadual,
                               endereco, numero, bairro, id_cidade, uf, cep, sequencial_regiao_venda)
VALUES
  (101, 'Supermercado Bom Preço Ltda', 'Bom Preço', 'J', '11.222.333/0001-44', '101010101', 'Av. Goiás', '100', 'Centro', 1, 'GO', '74000-000', 1),
  (102, 'Açougue Boi Nobre Ltda', 'Boi Nobre', 'J', '22.333.444/0001-55', '202020202', 'Rua 7', '12', 'Setor Oeste', 1, 'GO', '74000-000', 1),
  (103, 'Churrascaria Planalto Ltda', 'Planalto Grill', 'J', '33.444.555/0001-66', '0730000100', 'SCS Quadra 2', 's/n', 'Asa Sul', 3, 'DF', '70040-010', 2),
  (104, 'Restaurante Sabor Mineiro Ltda', 'Sabor Mineiro', 'J', '44.555.666/0001-77', '0620000200', 'Av. Rondon Pacheco', '900', 'Tibery', 4, 'MG', '38400-000', 3),
  (105, 'João da Silva', 'Mercearia do João', 'F', '123.456.789-09', NULL, 'Rua das Flores', '5', 'Vila Nova', 2, 'GO', '75000-000', 1),
  -- Two more stores of the Bom Preço chain (same head office as 101).
  (106, 'Supermercado Bom Preço Ltda', 'Bom Preço Aparecida', 'J', '11.222.333/0002-25', '101010102', 'Av. Independência', '2300', 'Cidade Livre', 5, 'GO', '74980-000', 1),
  (107, 'Supermercado Bom Preço Ltda', 'Bom Preço Anápolis', 'J', '11.222.333/0003-06', '101010103', 'Av. Brasil Sul', '780', 'Jundiaí', 2, 'GO', '75110-000', 1),
  -- Blocked for credit analysis.
  (108, 'Casa de Carnes Uberaba Ltda', 'Carnes Uberaba', 'J', '55.666.777/0001-11', '0620000300', 'Av. Leopoldino de Oliveira', '1500', 'Centro', 6, 'MG', '38010-000', 3);
UPDATE varno_fin.cliente SET cgc_matriz = '11.222.333/0001-44' WHERE codigo_cliente IN (101, 106, 107);

INSERT INTO varno_ven.entidade (id_entidade, nome, cgc) VALUES
  (1, 'ADMINISTRADOR DO SISTEMA', NULL), (2, 'CARLOS VENDEDOR', NULL), (3, 'MARIA SUPERVISORA', NULL),
  (4, 'JOSÉ MOTORISTA', NULL), (5, 'PEDRO AJUDANTE', NULL), (6, 'ANTÔNIO MOTORISTA', NULL),
  (7, 'LUIZ MOTORISTA', NULL), (8, 'ROBERTO AJUDANTE', NULL);
-- The carriers are entities too (an inactive entity blocks its carrier on the manifests).
INSERT INTO varno_ven.entidade (id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, ativa) VALUES
  (51, 7051, 'TRANSPORTES RÁPIDO CERRADO LTDA', 'RÁPIDO CERRADO', 'Transportes Rápido Cerrado Ltda', '55.666.777/0001-88', 1),
  (52, 7052, 'FROTA PRÓPRIA VARNO', 'FROTA PRÓPRIA', 'Frigorífico Varno Ltda', '12.345.678/0001-90', 1),
  (53, 7053, 'TRANSMINAS LOGÍSTICA LTDA', 'TRANSMINAS', 'Transminas Logística Ltda', '66.777.888/0001-99', 1);

INSERT INTO varno_rh.funcionario (codigo_funcionario, nome, username, codigo_empresa, id_entidade, motorista,
                                  permite_cliente_dev_romaneio, libera_pedido_sem_sintegra, permite_liberar_preco_venda,
                                  visualiza_pedidos_usuario, altera_pedido_aprovado, cancelar_pedido, visualizar_regioes)
VALUES
  (1, 'ADMINISTRADOR DO SISTEMA', 'ADMIN',      1, 1, 0, 1, 1, 1, 0, 1, 1, 1),
  (2, 'CARLOS VENDEDOR',          'VENDEDOR',   1, 2, 0, 0, 0, 0, 1, 0, 0, 0),
  (3, 'MARIA SUPERVISORA',        'SUPERVISOR', 1, 3, 0, 1, 1, 1, 0, 1, 1, 1),
  (4, 'JOSÉ MOTORISTA',           NULL,         1, 4, 1, 0, 0, 0, 0, 0, 0, 0),
  (5, 'PEDRO AJUDANTE',           NULL,         1, 5, 0, 0, 0, 0, 0, 0, 0, 0),
  (6, 'ANTÔNIO MOTORISTA',        NULL,         2, 6, 1, 0, 0, 0, 0, 0, 0, 0),
  (7, 'LUIZ MOTORISTA',           NULL,         1, 7, 1, 0, 0, 0, 0, 0, 0, 0),
  (8, 'ROBERTO AJUDANTE',         NULL,         2, 8, 0, 0, 0, 0, 0, 0, 0, 0);
UPDATE varno_rh.funcionario SET ativo = 1;

-- ADMIN and SUPERVISOR work in both companies; VENDEDOR only in the first and may not delete.
INSERT INTO varno.usuario_empresa (username, codigo_empresa, no_insert, no_update, no_delete) VALUES
  ('ADMIN', 1, 0, 0, 0), ('ADMIN', 2, 0, 0, 0),
  ('SUPERVISOR', 1, 0, 0, 0), ('SUPERVISOR', 2, 0, 0, 0),
  ('VENDEDOR', 1, 0, 0, 1);
INSERT INTO varno_ven.permissao_cancelar_romaneio (codigo_empresa, usuario) VALUES
  (1, 'ADMIN'), (2, 'ADMIN'), (1, 'SUPERVISOR'), (2, 'SUPERVISOR');

INSERT INTO varno_ven.categoria_pedido (sequencial_categoria_pedido, descricao, ativa, consulta_sit_cliente_sefaz, gerar_nota_remessa)
VALUES (1, 'VENDA NORMAL', 1, 1, 0), (2, 'BONIFICAÇÃO', 1, 0, 0), (3, 'VENDA ANTIGA', 0, 0, 0);

INSERT INTO varno_ven.transportadora (sequencial_transportadora, razao_social, cgc, utiliza_sistema_monitoramento, ativa,
                                      id_entidade, capacidade_carga, capacidade_m3, gerar_conhecimento_transporte,
                                      placa_veiculo, uf_placa) VALUES
  (1, 'Transportes Rápido Cerrado Ltda', '55.666.777/0001-88', 1, 1, 51, 14000, 48, 0, 'XYZ9K87', 'GO'),
  (2, 'Frota Própria Varno', '12.345.678/0001-90', 0, 1, 52, 12000, 42, 0, NULL, NULL),
  (3, 'Transminas Logística Ltda', '66.777.888/0001-99', 0, 1, 53, 23000, 80, 0, 'MGX4E56', 'MG');
-- The own vehicles, with their default crews.
INSERT INTO varno_fro.equipamento (codigo_equipamento, descricao, placa, numero_placa, uf_placa, ativo, ativo_inativo,
                                   capacidade_carga, capacidade_m3, propriedade) VALUES
  (1, 'CAMINHÃO BAÚ REFRIGERADO VW 24.280', 'ABC1D23', 'ABC1D23', 'GO', 1, 'A', 12000, 42, 'P'),
  (2, 'CAMINHÃO TOCO REFRIGERADO MB 1719', 'GOI2B34', 'GOI2B34', 'GO', 1, 'A', 7000, 26, 'P'),
  (3, 'VAN REFRIGERADA IVECO DAILY', 'ANA3C45', 'ANA3C45', 'GO', 1, 'A', 2500, 12, 'P'),
  (4, 'CAMINHÃO 3/4 FORD CARGO 816 (VENDIDO)', 'OLD0A00', 'OLD0A00', 'GO', 0, 'I', 4000, 18, 'P');
INSERT INTO varno_ven.parametro_equipamento (codigo_equipamento, codigo_motorista, codigo_entregador) VALUES
  (1, 4, 5), (2, 7, NULL), (3, 6, 8);
-- New manifests come with the own fleet as their carrier.
UPDATE varno_ven.parametros SET sequencial_transportadora = 2;
-- Delivery sectors are coded by number (the warehouse file writes the code as twenty digits), one
-- code per sector across the companies (the manifest's sector field finds a sector by its code).
INSERT INTO varno_ven.setor_entrega (id_setor_entrega, codigo_empresa, codigo_setor_entrega, descricao) VALUES
  (1, 1, '101', 'SETOR SUL'), (2, 1, '102', 'SETOR NORTE'), (3, 2, '201', 'TRIÂNGULO');
INSERT INTO varno_ven.armazem_exportacao (id_armazem_exportacao, nome) VALUES (1, 'ARMAZÉM PORTO SECO ANÁPOLIS');
INSERT INTO varno_ven.tipo_operacao_transp (id_tipo_operacao_transp, descricao) VALUES (1, 'ENTREGA'), (2, 'TRANSFERÊNCIA');
INSERT INTO varno_ven.motivo_cancelamento_romaneio (id_motivo_cancelamento, descricao) VALUES
  (1, 'VEÍCULO QUEBRADO'), (2, 'CARGA REPROGRAMADA'), (3, 'ERRO DE DIGITAÇÃO');

INSERT INTO varno_pec.categoria_pesagem (id_categoria_pesagem, descricao, confere_faturamento) VALUES
  (1, 'EXPEDIÇÃO', 1), (2, 'RECEBIMENTO DE GADO', 0);
INSERT INTO varno_pec.pesagem (id_pesagem, codigo_empresa, id_categoria_pesagem, placa, tara, peso_bruto, data_criacao, data_tara, uf_placa)
VALUES (1, 1, 1, 'ABC1D23', 9800, 21350, CURRENT_DATE + time '05:20', CURRENT_DATE + time '05:20', 'GO');
SELECT setval('varno_pec.sq_pesagem', 100);

-- The week's manifests. The first company ships meat: its release box is "Liberar para a
-- Expedição" (EXPEDIDO), and its editor sets LIBERADO to 1 when it opens a manifest, so a
-- manifest drawn blue ("Em Montagem") there is one the planning made and nobody opened yet;
-- the second company releases for invoicing.
--   1001 today, own truck, being assembled (planned this morning, not opened yet)
--   1002 today, third-party carrier, released for expedition and shipped
--   1003 today, cancelled                          1004 yesterday, shipped and invoiced
--   1005 yesterday, split: 1006 is its transshipment child from the Brasília sector
--   1007 two days ago, shipped and invoiced        1008 tomorrow, planned without orders yet
--   1009 today, released for expedition from the export warehouse of Anápolis, in the north sector
--        (99_romaneio_exportacao.sql)
--   2001 today (branch), being assembled           2002 yesterday (branch), released for invoicing
INSERT INTO varno_ven.romaneio (sequencial_romaneio, codigo_empresa, sequencial_transportadora, data, observacoes,
                                data_saida, frete, placa_veiculo, uf_placa, tipo_transporte, codigo_veiculo, codigo_motorista,
                                sequencial_regiao_venda, codigo_entregador, liberado, expedido, valor_frete, id_pesagem,
                                local_expedicao, id_setor_entrega, codigo_modalidade_frete, situacao, horario_saida,
                                usuario_visto, data_visto, possui_romaneio_transbordo, transbordo_carga,
                                sequencial_romaneio_mestre, exportacao)
VALUES
  (1001, 1, 2, CURRENT_DATE + time '05:45', 'Entrega Goiânia - manhã', CURRENT_DATE, 'E', 'ABC1D23', 'GO', 'PR', 1, 4,
   1, 5, 0, 0, 0, 1, 'L', 1, 0, 'A', '07:30', 'ADMIN', CURRENT_DATE + time '05:45', 0, 0, NULL, 0),
  (1002, 1, 1, CURRENT_DATE + time '06:20', 'Entrega Brasília', CURRENT_DATE, 'E', 'XYZ9K87', 'GO', 'TE', NULL, NULL,
   2, NULL, 1, 1, 850.00, NULL, 'L', 2, 0, 'A', '09:00', 'SUPERVISOR', CURRENT_DATE + time '06:20', 0, 0, NULL, 0),
  (1003, 1, 2, CURRENT_DATE + time '05:50', 'Carga cancelada: clientes reprogramados', NULL, 'E', 'GOI2B34', 'GO', 'PR', 2, 7,
   1, NULL, 1, 0, 0, NULL, 'L', 1, 0, 'C', NULL, 'ADMIN', CURRENT_DATE + time '05:50', 0, 0, NULL, 0),
  (1004, 1, 2, CURRENT_DATE - 1 + time '05:30', 'Entrega Goiânia e Aparecida', CURRENT_DATE - 1, 'E', 'ABC1D23', 'GO', 'PR', 1, 4,
   1, 5, 1, 1, 0, NULL, 'L', 1, 0, 'A', '06:45', 'ADMIN', CURRENT_DATE - 1 + time '05:30', 0, 0, NULL, 0),
  (1005, 1, 3, CURRENT_DATE - 1 + time '06:00', 'Carga DF com transbordo em Brasília', CURRENT_DATE - 1, 'E', 'MGX4E56', 'MG', 'TE',
   NULL, NULL, 2, NULL, 1, 1, 1200.00, NULL, 'L', 2, 0, 'A', '08:00', 'SUPERVISOR', CURRENT_DATE - 1 + time '06:00', 1, 0, NULL, 0),
  (1006, 1, 2, CURRENT_DATE - 1 + time '06:10', 'Transbordo: entrega local em Brasília', CURRENT_DATE - 1, 'E', 'ANA3C45', 'GO', 'PR',
   3, 6, 2, 8, 1, 0, 0, NULL, 'L', 2, 0, 'A', NULL, 'SUPERVISOR', CURRENT_DATE - 1 + time '06:10', 0, 1, 1005, 0),
  (1007, 1, 2, CURRENT_DATE - 2 + time '05:40', 'Entrega Goiânia - terça', CURRENT_DATE - 2, 'E', 'GOI2B34', 'GO', 'PR', 2, 7,
   1, NULL, 1, 1, 0, NULL, 'L', 1, 0, 'A', '07:00', 'ADMIN', CURRENT_DATE - 2 + time '05:40', 0, 0, NULL, 0),
  (1008, 1, 2, CURRENT_DATE + 1 + time '05:00', 'Planejada para amanhã', CURRENT_DATE + 1, 'E', 'GOI2B34', 'GO', 'PR', 2, 7,
   1, NULL, 0, 0, 0, NULL, 'L', 1, 0, 'A', NULL, 'ADMIN', CURRENT_DATE + time '16:00', 0, 0, NULL, 0),
  (2001, 2, 3, CURRENT_DATE + time '07:00', 'Triângulo Mineiro', CURRENT_DATE + 1, 'D', 'MGX4E56', 'MG', 'TE', NULL, NULL,
   3, NULL, 0, 0, 0, NULL, 'L', 3, 1, 'A', NULL, 'ADMIN', CURRENT_DATE + time '07:00', 0, 0, NULL, 0),
  (2002, 2, 2, CURRENT_DATE - 1 + time '07:10', 'Anápolis - distribuição', CURRENT_DATE - 1, 'D', 'ANA3C45', 'GO', 'PR', 3, 6,
   3, 8, 1, 0, 0, NULL, 'L', 3, 1, 'A', '08:30', 'ADMIN', CURRENT_DATE - 1 + time '07:10', 0, 0, NULL, 0);
UPDATE varno_ven.romaneio SET data_cancelamento = CURRENT_DATE + time '08:00', usuario_cancelamento = 'ADMIN',
                              id_motivo_cancelamento = 2
 WHERE sequencial_romaneio = 1003;
INSERT INTO varno_ven.safetrace (id_safetrace, sequencial_romaneio, status) VALUES
  (1, 1001, 'P'), (2, 1002, 'E'), (3, 1004, 'E'), (4, 1007, 'E');
SELECT setval('varno_ven.sq_romaneio', 5000);
SELECT setval('varno_ven.sq_safetrace', 100);

-- Orders of the week. Closed orders on manifests; today's 5004 and 5005 and the blocked
-- customer's 5012 wait for one; 5013 (tomorrow) is still being typed.
INSERT INTO varno_ven.pedido (sequencial_pedido, numero_pedido, codigo_empresa, data_emissao, data_entrega, codigo_cliente,
                              codigo_representante, sequencial_regiao_venda, sequencial_categoria_pedido, tipo_frete,
                              local_expedicao, situacao, fechado, sequencial_romaneio, ordem_carregamento,
                              usuario_inclusao_romaneio, data_inclusao_romaneio, peso_bruto, usuario_digitacao,
                              expedido, distribuicao_rede)
VALUES
  (5001, '5001', 1, CURRENT_DATE - 1, CURRENT_DATE, 101, 2, 1, 1, 'C', 'L', 'A', 1, 1001, 1, 'ADMIN', CURRENT_DATE, 230, 'VENDEDOR', 0, 1),
  (5002, '5002', 1, CURRENT_DATE - 1, CURRENT_DATE, 102, 2, 1, 1, 'C', 'L', 'A', 1, 1001, 2, 'ADMIN', CURRENT_DATE, 190, 'VENDEDOR', 0, 0),
  (5003, '5003', 1, CURRENT_DATE - 1, CURRENT_DATE, 103, 2, 2, 1, 'C', 'L', 'A', 1, 1002, 1, 'SUPERVISOR', CURRENT_DATE, 375, 'VENDEDOR', 1, 0),
  (5004, '5004', 1, CURRENT_DATE, CURRENT_DATE + 1, 105, 2, 1, 2, 'C', 'L', 'A', 1, NULL, NULL, NULL, NULL, 32, 'VENDEDOR', 0, 0),
  (5005, '5005', 1, CURRENT_DATE, CURRENT_DATE + 1, 106, 2, 1, 1, 'C', 'L', 'A', 1, NULL, NULL, NULL, NULL, 150, 'VENDEDOR', 0, 0),
  (5006, '5006', 1, CURRENT_DATE - 2, CURRENT_DATE - 1, 101, 2, 1, 1, 'C', 'L', 'F', 1, 1004, 1, 'ADMIN', CURRENT_DATE - 1, 100, 'VENDEDOR', 1, 0),
  (5007, '5007', 1, CURRENT_DATE - 2, CURRENT_DATE - 1, 106, 2, 1, 1, 'C', 'L', 'F', 1, 1004, 2, 'ADMIN', CURRENT_DATE - 1, 100, 'VENDEDOR', 1, 0),
  (5008, '5008', 1, CURRENT_DATE - 2, CURRENT_DATE - 1, 103, 2, 2, 1, 'C', 'L', 'F', 1, 1005, 1, 'SUPERVISOR', CURRENT_DATE - 1, 125, 'VENDEDOR', 1, 0),
  (5009, '5009', 1, CURRENT_DATE - 2, CURRENT_DATE - 1, 103, 2, 2, 2, 'C', 'L', 'A', 1, 1006, 1, 'SUPERVISOR', CURRENT_DATE - 1, 50, 'VENDEDOR', 0, 0),
  (5010, '5010', 1, CURRENT_DATE - 3, CURRENT_DATE - 2, 102, 2, 1, 1, 'C', 'L', 'F', 1, 1007, 1, 'ADMIN', CURRENT_DATE - 2, 100, 'VENDEDOR', 1, 0),
  (5011, '5011', 1, CURRENT_DATE - 3, CURRENT_DATE - 2, 107, 2, 1, 1, 'C', 'L', 'F', 1, 1007, 2, 'ADMIN', CURRENT_DATE - 2, 100, 'VENDEDOR', 1, 0),
  (5013, '5013', 1, CURRENT_DATE, CURRENT_DATE + 1, 104, 2, 1, 1, 'C', 'L', 'A', 0, NULL, NULL, NULL, NULL, 20, 'VENDEDOR', 0, 0),
  (6001, '6001', 2, CURRENT_DATE, CURRENT_DATE + 1, 104, 2, 3, 1, 'F', 'L', 'A', 1, 2001, 1, 'ADMIN', CURRENT_DATE, 262, 'ADMIN', 0, 0),
  (6002, '6002', 2, CURRENT_DATE - 1, CURRENT_DATE, 108, 2, 3, 1, 'F', 'L', 'A', 1, 2002, 1, 'ADMIN', CURRENT_DATE - 1, 50, 'ADMIN', 0, 0),
  (5012, '5012', 2, CURRENT_DATE, CURRENT_DATE + 1, 108, 2, 3, 1, 'F', 'L', 'A', 1, NULL, NULL, NULL, NULL, 40, 'ADMIN', 0, 0);

-- Their items are typed in 98_itens_pedido.sql, once products and price tables exist.
SELECT setval('varno_ven.sq_pedido', 10000);

-- The chain order 5001 is spread over the chain's three stores.
INSERT INTO varno_ven.pedido_distribuicao_rede (id_pedido_distribuicao_rede, sequencial_pedido, sequencial_item_pedido,
                                                codigo_cliente_1, quantidade_1, codigo_cliente_2, quantidade_2,
                                                codigo_cliente_3, quantidade_3)
VALUES (1, 5001, 1, 101, 60, 106, 30, 107, 30), (2, 5001, 2, 101, 50, 106, 25, 107, 25);

-- Invoices: one per order of the shipped manifests (1004, 1005 and 1007), all printed.
INSERT INTO varno_mat.nota_saida (sequencial_nota_saida, codigo_empresa, numero_nota, serie, data_emissao, sequencial_pedido,
                                  sequencial_romaneio, situacao, valor_total)
VALUES (1, 1, 31001, '1', CURRENT_DATE - 1, 5006, 1004, 'I', 2400.00),
       (2, 1, 31002, '1', CURRENT_DATE - 1, 5007, 1004, 'I', 1400.00),
       (3, 1, 31003, '1', CURRENT_DATE - 1, 5008, 1005, 'I', 3000.00),
       (4, 1, 30990, '1', CURRENT_DATE - 2, 5010, 1007, 'I', 1019.00),
       (5, 1, 30991, '1', CURRENT_DATE - 2, 5011, 1007, 'I', 1500.00);

RESET ROLE;
