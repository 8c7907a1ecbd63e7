-- Companies, places, customers, employees and weighings: the registers the shared routines,
-- the lookups and the manifest screens read. Columns beyond these belong to the screens that
-- need them (ALTER TABLE ... ADD COLUMN in their own files).
SET client_min_messages = warning;
SET ROLE "VARNO";

-- VARNO_FIS ------------------------------------------------------------------------------
CREATE TABLE varno_fis.empresa (
  codigo_empresa     numeric(5) PRIMARY KEY,
  razao_social       varchar(100) NOT NULL,
  nome_fantasia      varchar(100),
  cgc                varchar(20),
  inscricao_estadual varchar(20),
  ramo_atividade     varchar(10),
  logotipo           bytea,
  endereco           varchar(200),
  numero             varchar(20),
  bairro             varchar(100),
  cidade             varchar(100),
  uf                 varchar(2),
  cep                varchar(9),
  telefone           varchar(30),
  email              varchar(200),
  utiliza_proxy      numeric(1) DEFAULT 0,
  proxy              varchar(200),
  porta_internet     numeric(5),
  usuario_sintegra   varchar(50),
  senha_sintegra     varchar(100),
  host               varchar(200)
);

CREATE TABLE varno_fis.modalidade_frete_nfe (
  codigo_modalidade_frete numeric(1) PRIMARY KEY,
  descricao               varchar(100) NOT NULL
);

-- VARNO_FIN ------------------------------------------------------------------------------
CREATE SEQUENCE varno_fin.sq_cidade START 10000;
CREATE TABLE varno_fin.cidade (
  id_cidade              numeric(10) PRIMARY KEY,
  codigo                 numeric(10),
  descricao              varchar(100) NOT NULL,
  uf                     varchar(2) NOT NULL,
  codigo_municipio_ibge  numeric(10)
);
CREATE INDEX ON varno_fin.cidade (uf, descricao);
CREATE INDEX ON varno_fin.cidade (codigo_municipio_ibge);

CREATE TABLE varno_fin.cep (
  cep           varchar(9) PRIMARY KEY,       -- 99999-999
  logradouro    varchar(200),
  codigo_cidade numeric(10) REFERENCES varno_fin.cidade (id_cidade),
  bairro        varchar(100)
);

CREATE TABLE varno_fin.regiao_venda (
  sequencial_regiao_venda numeric(10) PRIMARY KEY,
  descricao               varchar(100) NOT NULL,
  codigo_empresa          numeric(5),
  ativa                   numeric(1) DEFAULT 1
);

CREATE TABLE varno_fin.cliente (
  codigo_cliente          numeric(10) PRIMARY KEY,
  razao_social            varchar(100) NOT NULL,
  nome_fantazia           varchar(100),
  tipo_pessoa             varchar(1) DEFAULT 'J',      -- 'J' legal person, 'F' natural person
  cgc                     varchar(20),                 -- CNPJ or CPF as typed
  inscricao_estadual      varchar(20),
  endereco                varchar(200),
  numero                  varchar(20),
  bairro                  varchar(100),
  id_cidade               numeric(10) REFERENCES varno_fin.cidade (id_cidade),
  uf                      varchar(2),
  cep                     varchar(9),
  telefone                varchar(30),
  email                   varchar(200),
  sequencial_regiao_venda numeric(10) REFERENCES varno_fin.regiao_venda (sequencial_regiao_venda),
  ativo                   numeric(1) DEFAULT 1
);
CREATE INDEX ON varno_fin.cliente (cgc);

CREATE SEQUENCE varno_fin.sq_historico_bloqueio_cliente;
CREATE TABLE varno_fin.historico_bloqueio_cliente (
  id_historico_bloqueio numeric(10) PRIMARY KEY,
  codigo_cliente        numeric(10) NOT NULL REFERENCES varno_fin.cliente (codigo_cliente),
  data                  oracle.date NOT NULL,
  motivo                varchar(200),
  tipo                  varchar(1),            -- 'B' blocked, 'D' unblocked...
  usuario               varchar(30),
  tipo_motivo           numeric(3)
);
CREATE INDEX ON varno_fin.historico_bloqueio_cliente (codigo_cliente, data);

CREATE SEQUENCE varno_fin.sq_ocorrencia_cliente;
CREATE TABLE varno_fin.ocorrencia_cliente (
  sequencial_ocorrencia_cliente numeric(10) PRIMARY KEY,
  codigo_cliente                numeric(10) NOT NULL REFERENCES varno_fin.cliente (codigo_cliente),
  data                          oracle.date,
  tipo_consulta                 varchar(1),
  tipo_ocorrencia               numeric(3),
  historico                     varchar(4000),
  data_criacao                  oracle.date,
  usuario                       varchar(30),
  arquivo                       text,
  nome_arquivo                  varchar(200)
);
CREATE INDEX ON varno_fin.ocorrencia_cliente (codigo_cliente);

-- VARNO_RH -------------------------------------------------------------------------------
-- One row per employee; USERNAME links the row to a login. Drivers and deliverers of the
-- manifests are employees too.
CREATE TABLE varno_rh.funcionario (
  codigo_funcionario             numeric(10) PRIMARY KEY,
  nome                           varchar(100) NOT NULL,
  username                       varchar(30) UNIQUE,
  codigo_empresa                 numeric(5),
  id_entidade                    numeric(10),
  cpf                            varchar(14),
  email                          varchar(200),
  ativo                          numeric(1) DEFAULT 1,
  motorista                      numeric(1) DEFAULT 0,
  permite_cliente_dev_romaneio   numeric(1) DEFAULT 0,
  libera_pedido_sem_sintegra     numeric(1) DEFAULT 0,
  permite_liberar_preco_venda    numeric(1) DEFAULT 0,
  visualizar_pedidos             numeric(1) DEFAULT 1,
  visualiza_pedidos_usuario      numeric(1) DEFAULT 0,
  alterar_pedidos                numeric(1) DEFAULT 1,
  altera_pedido_aprovado         numeric(1) DEFAULT 0,
  cancelar_pedido                numeric(1) DEFAULT 0,
  visualizar_regioes             numeric(1) DEFAULT 0,
  verifica_estoque               numeric(1) DEFAULT 0,
  permite_visualizar_comissao    numeric(1) DEFAULT 0,
  modo_alteracao_comissao        numeric(1) DEFAULT 0,
  permite_prec_fora_fx_liberacao numeric(1) DEFAULT 0
);

-- VARNO_NFE ------------------------------------------------------------------------------
-- Electronic-document manager per company (the tax-registry query goes through it).
CREATE TABLE varno_nfe.parametros (
  codigo_empresa numeric(5) PRIMARY KEY REFERENCES varno_fis.empresa (codigo_empresa),
  edoc_host      varchar(200),
  edoc_porta     numeric(5),
  edoc_grupo     varchar(50),
  edoc_usuario   varchar(50),
  edoc_senha     varchar(100)
);

-- VARNO_PEC ------------------------------------------------------------------------------
CREATE TABLE varno_pec.categoria_pesagem (
  id_categoria_pesagem numeric(10) PRIMARY KEY,
  descricao            varchar(100) NOT NULL,
  confere_faturamento  numeric(1) DEFAULT 0
);

CREATE SEQUENCE varno_pec.sq_pesagem;
CREATE TABLE varno_pec.pesagem (
  id_pesagem           numeric(10) PRIMARY KEY,
  codigo_empresa       numeric(5) NOT NULL REFERENCES varno_fis.empresa (codigo_empresa),
  id_categoria_pesagem numeric(10) REFERENCES varno_pec.categoria_pesagem (id_categoria_pesagem),
  placa                varchar(10),
  tara                 numeric(12,3),
  peso_bruto           numeric(12,3),
  cancelado            numeric(1) DEFAULT 0,
  data_criacao         oracle.date DEFAULT public.sysdate(),
  data_tara            oracle.date
);

-- VARNO_FRO ------------------------------------------------------------------------------
CREATE TABLE varno_fro.equipamento (
  codigo_equipamento numeric(10) PRIMARY KEY,
  descricao          varchar(100) NOT NULL,
  placa              varchar(10),
  uf_placa           varchar(2),
  ativo              numeric(1) DEFAULT 1
);

CREATE FUNCTION varno_fro.descricao_equipamento(p_codigo double precision) RETURNS varchar
  LANGUAGE sql STABLE
  AS $$ SELECT (e.descricao || CASE WHEN e.placa IS NOT NULL THEN ' - ' || e.placa ELSE '' END)::varchar
          FROM varno_fro.equipamento e WHERE e.codigo_equipamento = p_codigo::numeric $$;
COMMENT ON FUNCTION varno_fro.descricao_equipamento(double precision) IS 'Returns the vehicle''s description and plate ("TRUCK - ABC1D23"), null when it does not exist.';

RESET ROLE;

-- The freight modalities of the electronic invoice (fixed by the invoice layout).
INSERT INTO varno_fis.modalidade_frete_nfe (codigo_modalidade_frete, descricao) VALUES
  (0, 'Contratação do Frete por conta do Remetente (CIF)'),
  (1, 'Contratação do Frete por conta do Destinatário (FOB)'),
  (2, 'Contratação do Frete por conta de Terceiros'),
  (3, 'Transporte Próprio por conta do Remetente'),
  (4, 'Transporte Próprio por conta do Destinatário'),
  (9, 'Sem Ocorrência de Transporte');
