-- Three freight bills of today for the host's freight-bill screen: an ordinary one paid by
-- the sender, a cattle freight between two rural properties charged to the receiver, and a
-- printed one whose freight invoice is charged by bank slip.
SET client_min_messages = warning;
SET ROLE "VARNO";

INSERT INTO varno_fin.especie_cobranca (id_especie_cobranca, descricao, tipo, valida_minimo_parcelas)
VALUES (601, 'Boleto Bancário', 'CO', '0'), (602, 'À Vista', 'AV', '0')
ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.titulo_receber (sequencial_titulo_receber, codigo_empresa, id_especie_cobranca,
                                      data_vencimento, valor)
VALUES (6001, 1, 601, CURRENT_DATE + 28, 1850.00)
ON CONFLICT DO NOTHING;
INSERT INTO varno_fin.relacionamento_titulo_receber (sequencial_titulo_receber, sequencial_nota_saida)
VALUES (6001, 7003)
ON CONFLICT DO NOTHING;

INSERT INTO varno_pec.propriedade_rural (id_propriedade, descricao, cidade, uf, cnpj, cpf_cnpj_proprietario,
                                         inscricao_produtor)
VALUES (501, 'Fazenda Boa Vista', 'Jataí', 'GO', NULL, '123.456.789-09', '10.987.654-3'),
       (502, 'Sítio Santa Luzia', 'Rio Verde', 'GO', '11.222.333/0001-44', '987.654.321-00', '10.555.111-2')
ON CONFLICT DO NOTHING;

INSERT INTO varno_fis.conhecimento_frete (
  sequencial_conhecimento, codigo_empresa, numero_ctrc, situacao, codigo_natureza_operacao, data_emissao,
  nome_remetente, end_remetente, cid_remetente, uf_remetente, cpf_cnpj_remetente, rg_insc_remetente,
  propriedade_rural_remetente, id_propriedade_remetente,
  nome_destinatario, end_destin, cid_destin, uf_destin, cpf_cnpj_destinatario, rg_insc_destinatario,
  endereco_destinatario, cidade_destinatario, uf_destinatario, propriedade_rural_destinatario,
  id_propriedade_destinatario,
  nome_consignatario, endereco_consignatario, cidade_consignatario, uf_consignatario,
  quempaga, sequencial_nota_saida_frete, peso_frete, valor_subtotal, valor_despesas, valor_outros, valor_total,
  base_calculo, aliquota, valor_icms, valor_sec_cat, valor_pedagio, descricao_natureza, qtde_volumes, especie,
  peso_fatura, total_fatura, m3_litros, nota_saida_transportada, observacao,
  razao_social_transportadora, endereco_transportadora, cidade_transportadora, cgc_transportadora,
  telefone_transportadora, nome_motorista, cnh_motorista, rg_motorista, cpf_motorista, fone_motorista,
  placa, placa_carreta, cidade_placa)
VALUES
  (1, 1, 1201, 'P', '5.352', CURRENT_DATE,
   'Frigorífico Varno Ltda', 'Rodovia BR-153, Km 12', 'Goiânia', 'GO', '12.345.678/0001-90', '123456789', 0, NULL,
   'Supermercado Central Ltda', 'Av. Brasil, 1000', 'Anápolis', 'GO', '22.333.444/0001-55', '104455667',
   NULL, NULL, NULL, 0, NULL,
   'Supermercado Central Ltda', 'Av. Brasil, 1000', 'Anápolis', 'GO',
   0, 7001, 5230.5, 1200.00, 35.00, 0, 1235.00, 1235.00, 12, 148.20, 0, 0, 'Carne bovina resfriada', 180,
   'Caixas', 5230.5, 98765.43, NULL, 45120, 'Manter refrigerado entre 0 e 4 graus.',
   'Transportes Cerrado Ltda', 'Rua 7, 77', 'Goiânia - GO', '33.444.555/0001-66', '(62) 3222-1111',
   'João Pereira', '01234567890', '1234567 SSP/GO', '111.222.333-44', '(62) 99999-0000',
   'ABC1D23', 'XYZ9K87', 'Goiânia'),
  (2, 1, 1202, 'P', '5.101', CURRENT_DATE,
   'José Antônio da Silva', 'Rua do Produtor, 10', 'Jataí', 'GO', '123.456.789-09', 'ISENTO', 1, 501,
   'Maria Souza', 'Av. Goiás, 5', 'Rio Verde', 'GO', '987.654.321-00', 'ISENTO',
   'Estrada Vicinal RV-20, Km 8', NULL, NULL, 1, 502,
   NULL, NULL, NULL, NULL,
   1, 7002, 18000, 2500.00, 0, 50.00, 2550.00, 0, 0, 0, 12.50, 30.00, 'Bovinos para abate', 20,
   'Cabeças', 18000, 64000.00, '60 m3', 1877, 'Carga viva.' || chr(13) || chr(10) || 'Parada para descanso em Caiapônia.',
   'Transportes Cerrado Ltda', 'Rua 7, 77', 'Goiânia - GO', '33.444.555/0001-66', '(62) 3222-1111',
   'Carlos Mendes', '09876543210', '7654321 SSP/GO', '555.666.777-88', '(64) 98888-1111',
   'BOI2A34', 'GAD5B67', 'Jataí'),
  (3, 1, 1203, 'I', '6.352', CURRENT_DATE,
   'Varno Distribuidora de Alimentos Ltda', 'Av. das Indústrias, 450', 'Anápolis', 'GO', '12.345.678/0002-71',
   '987654321', 0, NULL,
   'Açougue Brasília Ltda', 'SCLN 210 Bloco C', 'Brasília', 'DF', '44.555.666/0001-77', '0712345600155',
   'SIA Trecho 3, Lote 1200', 'Brasília', 'DF', 0, NULL,
   NULL, NULL, NULL, NULL,
   0, 7003, 3100, 1850.00, 0, 0, 1850.00, 1850.00, 12, 222.00, 0, 25.00, 'Cortes suínos congelados', 155,
   'Caixas', 3100, 41230.10, NULL, 45133, NULL,
   'Transportes Cerrado Ltda', 'Rua 7, 77', 'Goiânia - GO', '33.444.555/0001-66', '(62) 3222-1111',
   'João Pereira', '01234567890', '1234567 SSP/GO', '111.222.333-44', '(62) 99999-0000',
   'ABC1D23', NULL, 'Goiânia')
ON CONFLICT DO NOTHING;

RESET ROLE;
