-- Freight bills (CTRC) as the host's freight-bill screen lists them, the rural properties its
-- lookup reads, and the receivable titles that tell how a freight invoice is charged.
-- The collection kinds and receivable titles may come from the files of other parts too:
-- every object is created only when missing.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- How a receivable is collected. TIPO: 'CO' cobrança, 'CA' carteira, 'CH' cheque-pré,
-- 'AV' à vista, 'CT' cartão de crédito.
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca (
  id_especie_cobranca    numeric(10) PRIMARY KEY,
  descricao              varchar(100) NOT NULL,
  tipo                   varchar(2),
  valida_minimo_parcelas varchar(1) DEFAULT '0',
  valor_minimo_parcela   numeric(15,2)
);

CREATE TABLE IF NOT EXISTS varno_fin.titulo_receber (
  sequencial_titulo_receber numeric(12) PRIMARY KEY,
  codigo_empresa            numeric(5),
  id_especie_cobranca       numeric(10),
  data_vencimento           date,
  valor                     numeric(15,2)
);

-- Which outgoing invoice a receivable title belongs to.
CREATE TABLE IF NOT EXISTS varno_fin.relacionamento_titulo_receber (
  sequencial_titulo_receber numeric(12) NOT NULL,
  sequencial_nota_saida     numeric(12) NOT NULL,
  PRIMARY KEY (sequencial_titulo_receber, sequencial_nota_saida)
);
CREATE INDEX IF NOT EXISTS relacionamento_titulo_receber_nota
  ON varno_fin.relacionamento_titulo_receber (sequencial_nota_saida);

-- A producer's rural property: sender or receiver of cattle freights.
CREATE TABLE IF NOT EXISTS varno_pec.propriedade_rural (
  id_propriedade         numeric(10) PRIMARY KEY,
  descricao              varchar(100) NOT NULL,
  cidade                 varchar(100),
  uf                     varchar(2),
  cnpj                   varchar(20),
  cpf_cnpj_proprietario  varchar(20),
  inscricao_produtor     varchar(30)
);

-- One freight bill. SITUACAO: 'P' pending, 'I' printed, 'C' cancelled. END_DESTIN,
-- CID_DESTIN, UF_DESTIN are the receiver's registered address; ENDERECO_, CIDADE_ and
-- UF_DESTINATARIO the delivery address typed on the bill. QUEMPAGA: 0 the sender pays.
CREATE TABLE IF NOT EXISTS varno_fis.conhecimento_frete (
  sequencial_conhecimento        numeric(12) PRIMARY KEY,
  codigo_empresa                 numeric(5) NOT NULL,
  numero_ctrc                    numeric(10) NOT NULL,
  situacao                       varchar(1) DEFAULT 'P' NOT NULL,
  codigo_natureza_operacao       varchar(10),
  data_emissao                   date NOT NULL,
  nome_remetente                 varchar(100),
  end_remetente                  varchar(200),
  cid_remetente                  varchar(100),
  uf_remetente                   varchar(2),
  cpf_cnpj_remetente             varchar(20),
  rg_insc_remetente              varchar(30),
  propriedade_rural_remetente    numeric(1) DEFAULT 0,
  id_propriedade_remetente       numeric(10),
  nome_destinatario              varchar(100),
  end_destin                     varchar(200),
  cid_destin                     varchar(100),
  uf_destin                      varchar(2),
  cpf_cnpj_destinatario          varchar(20),
  rg_insc_destinatario           varchar(30),
  endereco_destinatario          varchar(200),
  cidade_destinatario            varchar(100),
  uf_destinatario                varchar(2),
  propriedade_rural_destinatario numeric(1) DEFAULT 0,
  id_propriedade_destinatario    numeric(10),
  nome_consignatario             varchar(100),
  endereco_consignatario         varchar(200),
  cidade_consignatario           varchar(100),
  uf_consignatario               varchar(2),
  quempaga                       numeric(1) DEFAULT 0,
  sequencial_nota_saida_frete    numeric(12),
  peso_frete                     numeric(15,3),
  valor_subtotal                 numeric(15,2),
  valor_despesas                 numeric(15,2),
  valor_outros                   numeric(15,2),
  valor_total                    numeric(15,2),
  base_calculo                   numeric(15,2),
  aliquota                       numeric(5,2),
  valor_icms                     numeric(15,2),
  valor_sec_cat                  numeric(15,2),
  valor_pedagio                  numeric(15,2),
  descricao_natureza             varchar(100),
  qtde_volumes                   numeric(10),
  especie                        varchar(50),
  peso_fatura                    numeric(15,3),
  total_fatura                   numeric(15,2),
  m3_litros                      varchar(20),
  nota_saida_transportada        numeric(10),
  observacao                     varchar(2000),
  razao_social_transportadora    varchar(100),
  endereco_transportadora        varchar(200),
  cidade_transportadora          varchar(100),
  cgc_transportadora             varchar(20),
  telefone_transportadora        varchar(30),
  nome_motorista                 varchar(100),
  cnh_motorista                  varchar(20),
  rg_motorista                   varchar(20),
  cpf_motorista                  varchar(20),
  fone_motorista                 varchar(30),
  placa                          varchar(10),
  placa_carreta                  varchar(10),
  cidade_placa                   varchar(100)
);
CREATE INDEX IF NOT EXISTS conhecimento_frete_empresa_data
  ON varno_fis.conhecimento_frete (codigo_empresa, data_emissao);

RESET ROLE;

GRANT SELECT, INSERT, UPDATE, DELETE ON varno_fin.especie_cobranca, varno_fin.titulo_receber,
  varno_fin.relacionamento_titulo_receber, varno_pec.propriedade_rural, varno_fis.conhecimento_frete
  TO "VARNO_USER";
