-- Trip monitoring and meat traceability: the service settings of a company, the columns and
-- registers the trip and the traceability document read, the traceability rows and the e-mail
-- queue that receives failure notices. Columns other files may add too are IF NOT EXISTS.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- Service settings per company (credentials stay in the database, never in files or logs).
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS web_service_host         varchar(200);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS web_service_url          varchar(500);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS web_service_usuario      varchar(100);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS web_service_senha        varchar(100);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS codigo_cancelamento      varchar(50);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS temperatura_maxima       numeric(6,2);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS host_safe_trace          varchar(200);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS url_safe_trace           varchar(500);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS usuario_safe_trace       varchar(100);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS senha_safe_trace         varchar(100);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS id_auto_texto_safe_trace numeric(10);

ALTER TABLE varno_fis.empresa ADD COLUMN IF NOT EXISTS sif varchar(20);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS ativo_safe_trace numeric(1) DEFAULT 0;
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS cgc_matriz       varchar(20);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS latitude         numeric(12,8);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS longitude        numeric(12,8);
ALTER TABLE varno_ven.entidade ADD COLUMN IF NOT EXISTS fone varchar(30);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_local_entrega numeric(10);

ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS modo_embarque         varchar(1);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso_bruto numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso       numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_embalagem  numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_faturar    numeric(12,3);

-- Invoice columns the trip carries.
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS nota_saida             varchar(20);
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS peso_bruto             numeric(12,3);
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS peso_liquido           numeric(12,3);
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS data_saida             oracle.date;
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS observacoes_corpo      varchar(4000);
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS observacoes_adicionais varchar(4000);

CREATE TABLE IF NOT EXISTS varno_ven.local_entrega (
  sequencial_local_entrega numeric(10) PRIMARY KEY,
  codigo_cliente           numeric(10),
  codigo_local             varchar(30),
  endereco                 varchar(200),
  numero                   varchar(20),
  bairro                   varchar(100),
  cidade                   varchar(100),
  latitude                 numeric(12,8),
  longitude                numeric(12,8)
);

CREATE TABLE IF NOT EXISTS varno_fin.representante (
  codigo_representante numeric(10) PRIMARY KEY,
  razao_social         varchar(100),
  fone                 varchar(30),
  e_mail               varchar(200)
);

CREATE TABLE IF NOT EXISTS varno_mat.unidade_medida (
  codigo_unidade varchar(10) PRIMARY KEY,
  descricao      varchar(50)
);

CREATE TABLE IF NOT EXISTS varno_ven.embalagem (
  id_embalagem numeric(10) PRIMARY KEY,
  descricao    varchar(100),
  peso         numeric(12,3)
);

CREATE TABLE IF NOT EXISTS varno_ven.produto (
  codigo_produto       varchar(20) PRIMARY KEY,
  descricao            varchar(200),
  codigo_barra         varchar(20),
  codigo_unidade       varchar(10),
  id_embalagem         numeric(10),
  embalagem_individual numeric(12,3),
  embalagem_coletiva   numeric(12,3),
  tara_producao        numeric(12,3),
  tipo_classificacao   varchar(5)
);

CREATE TABLE IF NOT EXISTS varno_ven.produto_ean (
  codigo_empresa numeric(5),
  codigo_produto varchar(20),
  codigo_ean     varchar(20),
  padrao         varchar(2)
);

-- Items of an outgoing invoice.
CREATE TABLE IF NOT EXISTS varno_ven.item_saida_produto (
  sequencial_item_saida numeric(10) PRIMARY KEY,
  sequencial_nota_saida numeric(10) NOT NULL,
  codigo_produto        varchar(20) NOT NULL,
  codigo_unidade        varchar(10),
  quantidade            numeric(12,3),
  peso                  numeric(12,3),
  valor_unitario        numeric(15,4)
);
CREATE INDEX IF NOT EXISTS item_saida_produto_nota_idx ON varno_ven.item_saida_produto (sequencial_nota_saida);

-- Production batches (boxes) and their reservation by order item.
CREATE TABLE IF NOT EXISTS varno_pcp.lote_entrada (
  id_lote_entrada     numeric(10) PRIMARY KEY,
  numero_caixa        varchar(30),
  data_producao       oracle.date,
  data_validade       oracle.date,
  data_abate          oracle.date,
  codigo_sif          varchar(20),
  id_tabela_pcp       numeric(10),
  id_pallet_expedicao varchar(30),
  tara_total          numeric(12,3),
  id_item_recepcao_produto numeric(10)   -- batch of a received product; null when made in-house
);

-- Raw material of a batch: the production orders of its production table, or the received item.
CREATE TABLE IF NOT EXISTS varno_pcp.ordem_producao (
  id_ordem_producao numeric(10) PRIMARY KEY,
  id_tabela_pcp     numeric(10),
  data_abate        oracle.date,
  sif               varchar(20)
);
CREATE INDEX IF NOT EXISTS ordem_producao_tabela_idx ON varno_pcp.ordem_producao (id_tabela_pcp);
CREATE TABLE IF NOT EXISTS varno_ven.item_recepcao_produto (
  id_item_recepcao_produto numeric(10) PRIMARY KEY,
  codigo_produto           varchar(20),
  data_abate               oracle.date,
  sif                      varchar(20)
);
CREATE TABLE IF NOT EXISTS varno_ven.item_pedido_lote (
  id_item_pedido_lote    numeric(10) PRIMARY KEY,
  sequencial_item_pedido numeric(10) NOT NULL,
  id_lote_entrada        numeric(10),
  peso                   numeric(12,3),
  quantidade             numeric(12,3)
);
-- Another file may have created the table first with fewer columns.
ALTER TABLE varno_ven.item_pedido_lote ADD COLUMN IF NOT EXISTS id_lote_entrada numeric(10);
ALTER TABLE varno_ven.item_pedido_lote ADD COLUMN IF NOT EXISTS peso            numeric(12,3);
ALTER TABLE varno_ven.item_pedido_lote ADD COLUMN IF NOT EXISTS quantidade      numeric(12,3);
CREATE INDEX IF NOT EXISTS item_pedido_lote_item_idx ON varno_ven.item_pedido_lote (sequencial_item_pedido);

-- Slaughter records (only whether any exists is read here).
CREATE TABLE IF NOT EXISTS varno_pec.registro_abate (
  id_registro_abate numeric(10) PRIMARY KEY,
  sequencia_abate   numeric(10),
  sexo              varchar(1),
  numero_dentes     numeric(2)
);

-- Traceability rows: one per manifest and one per order.
ALTER TABLE varno_ven.safetrace ADD COLUMN IF NOT EXISTS situacao        varchar(1) DEFAULT 'P';
ALTER TABLE varno_ven.safetrace ADD COLUMN IF NOT EXISTS xml_remessa     text;
ALTER TABLE varno_ven.safetrace ADD COLUMN IF NOT EXISTS data_geracao    oracle.date;
ALTER TABLE varno_ven.safetrace ADD COLUMN IF NOT EXISTS usuario_geracao varchar(30);
ALTER TABLE varno_ven.safetrace ADD COLUMN IF NOT EXISTS enviado_manual  numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.safetrace_pedido ADD COLUMN IF NOT EXISTS xml_remessa     text;
ALTER TABLE varno_ven.safetrace_pedido ADD COLUMN IF NOT EXISTS data_geracao    oracle.date;
ALTER TABLE varno_ven.safetrace_pedido ADD COLUMN IF NOT EXISTS usuario_geracao varchar(30);
ALTER TABLE varno_ven.safetrace_pedido ADD COLUMN IF NOT EXISTS situacao        varchar(1);
ALTER TABLE varno_ven.safetrace_pedido ADD COLUMN IF NOT EXISTS enviado_manual  numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.safetrace_pedido ALTER COLUMN id_safetrace DROP NOT NULL;
CREATE INDEX IF NOT EXISTS safetrace_pedido_pedido_idx ON varno_ven.safetrace_pedido (sequencial_pedido);

-- E-mail queue and its text models.
CREATE TABLE IF NOT EXISTS varno.processo_notificacao (
  id_processo_notificacao numeric(10) PRIMARY KEY,
  descricao               varchar(100),
  remetente_default       varchar(200)
);
CREATE TABLE IF NOT EXISTS varno.auto_texto (
  id_auto_texto           numeric(10) PRIMARY KEY,
  id_processo_notificacao numeric(10),
  assunto                 varchar(200),
  mensagem                varchar(4000)
);
CREATE SEQUENCE IF NOT EXISTS varno.sq_notificacao;
CREATE TABLE IF NOT EXISTS varno.notificacao (
  id_notificacao          numeric(10) PRIMARY KEY,
  id_processo_notificacao numeric(10),
  data_criacao            oracle.date,
  usuario_criacao         varchar(30),
  tipo                    varchar(1),      -- 'E' e-mail
  remetente               varchar(200),
  destinatario            varchar(500),
  assunto                 varchar(200),
  mensagem                text,
  enviado                 numeric(1) DEFAULT 0,
  tabela                  varchar(60),
  chave                   numeric(15),
  codigo_empresa          numeric(5)
);

RESET ROLE;

GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.local_entrega, varno_fin.representante, varno_mat.unidade_medida,
  varno_ven.embalagem, varno_ven.produto, varno_ven.produto_ean, varno_ven.item_saida_produto,
  varno_pcp.lote_entrada, varno_pcp.ordem_producao, varno_ven.item_recepcao_produto, varno_ven.item_pedido_lote, varno_pec.registro_abate, varno.processo_notificacao,
  varno.auto_texto, varno.notificacao TO "VARNO_USER";
GRANT USAGE, SELECT ON varno.sq_notificacao TO "VARNO_USER";
