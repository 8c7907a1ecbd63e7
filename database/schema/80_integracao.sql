-- Card-payment checkout: the REST integration tables (APIs, their resources and the request
-- log), the order's card columns, the card-transaction history and the server routines the
-- checkout calls. Objects other files may bring too are created only when missing.
--
-- INTEGRACAO_API.SENHA (the API's client secret) and TOKEN (its current bearer token) are
-- kept in clear: the client sends them to the service. They are never written to the log.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- One outside API: base address, Basic credentials, current bearer token and its expiry.
CREATE TABLE IF NOT EXISTS varno_mat.integracao_api (
  id_integracao_api numeric(10) PRIMARY KEY,
  nome              varchar(100),
  url               varchar(500),
  usuario           varchar(200),
  senha             varchar(500),
  token             varchar(4000),
  validade_token    oracle.date
);

-- One named operation of an API; STORED_PROCEDURE holds the path appended to the API's URL.
CREATE TABLE IF NOT EXISTS varno_mat.integracao_recurso (
  id_integracao_recurso numeric(10) PRIMARY KEY,
  id_integracao_api     numeric(10) NOT NULL REFERENCES varno_mat.integracao_api (id_integracao_api),
  nome_recurso          varchar(100) NOT NULL,
  stored_procedure      varchar(500),
  frequencia            numeric(10),
  id_job                numeric(10),
  ponteiro_integracao   timestamp(3),
  ultima_mensagem       varchar(200),
  resolve_automatico    numeric(1) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS integracao_recurso_api ON varno_mat.integracao_recurso (id_integracao_api);

-- One row per request sent for a configured resource (bodies with secrets masked).
CREATE SEQUENCE IF NOT EXISTS varno_mat.sq_integracao_log;
CREATE TABLE IF NOT EXISTS varno_mat.integracao_log (
  id_integracao_log     numeric(12) PRIMARY KEY,
  id_integracao_recurso numeric(10) NOT NULL,
  timestamp_log         timestamp(3),
  identificador         varchar(100),
  chave                 varchar(100),
  situacao              varchar(100),
  resolve_integracao    numeric(1),
  id_resolve_integracao numeric(12),
  json_envio            text,
  json_retorno          text,
  mensagem_retorno      text
);
CREATE INDEX IF NOT EXISTS integracao_log_recurso ON varno_mat.integracao_log (id_integracao_recurso);

-- Collection kind: TIPO_INTEGRACAO_API 1 is the card checkout of API ID_INTEGRACAO_API.
ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS tipo_integracao_api numeric(2);
ALTER TABLE varno_fin.especie_cobranca ADD COLUMN IF NOT EXISTS id_integracao_api   numeric(10);

-- The order's card columns ('P' awaiting approval, 'A' approved, 'R' refused, 'C' cancelled).
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS id_link              varchar(100);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS url_link             varchar(500);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS order_number_link    varchar(100);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS cartao_situacao      varchar(20);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS data_alteracao       oracle.date;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS perc_pre_autorizacao numeric(7,4);

-- What the link's weight and item description read of the items and products.
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS tipo_unidade_medida varchar(2);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso     numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(12,3) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS peso_medio_estoque  numeric(12,4);


-- Pre-authorisation share of the order total, per company.
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS perc_pre_autorizacao numeric(7,4);

-- Card-transaction history of an order, written by the checkout operations.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_historico_transacao_cartao;
CREATE TABLE IF NOT EXISTS varno_ven.historico_transacao_cartao (
  id_historico_transacao_cartao numeric(12) PRIMARY KEY,
  sequencial_pedido             numeric(10) NOT NULL,
  operacao                      varchar(1),   -- A link, V capture, C cancel, F/P paid or authorised
  data                          oracle.date,
  data_evento                   oracle.date,
  vigencia_autorizacao          oracle.date,
  valor                         numeric(15,2),
  status                        numeric(2),
  bandeira                      varchar(50),
  codigo_autorizacao            varchar(50),
  link_preautorizacao           varchar(500),
  motivo                        varchar(20)
);
CREATE INDEX IF NOT EXISTS historico_transacao_cartao_pedido
  ON varno_ven.historico_transacao_cartao (sequencial_pedido);

-- Meaning of the service's answer codes.
CREATE TABLE IF NOT EXISTS varno_ven.motivo_autorizacao_pagamento (
  codigo_resposta varchar(20) PRIMARY KEY,
  significado     varchar(4000)
);

-- Payment-link notices waiting to be sent to the customer.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_notificacao_link_pgto;
CREATE TABLE IF NOT EXISTS varno_ven.notificacao_link_pgto (
  id_notificacao_link_pgto numeric(12) PRIMARY KEY,
  sequencial_pedido        numeric(10) NOT NULL,
  url_link                 varchar(500),
  data                     oracle.date
);

-- VARNO_VEN.PKG_PEDIDO routines of the checkout ----------------------------------------------
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.busca_valor_pre_autorizacao(p_sequencial_pedido double precision)
  RETURNS numeric
  LANGUAGE sql STABLE
  AS $$
    SELECT round(p.valor_total * (1 + coalesce(p.perc_pre_autorizacao, 0) / 100), 2)
      FROM varno_ven.pedido p
     WHERE p.sequencial_pedido = p_sequencial_pedido $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.busca_valor_pre_autorizacao(double precision)
  IS 'Returns the amount to pre-authorise on the card: the order total plus its pre-authorisation share; null for an unknown order.';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.atualiza_perc_pre_autorizacao(p_sequencial_pedido double precision)
  RETURNS void
  LANGUAGE sql
  AS $$
    UPDATE varno_ven.pedido p
       SET perc_pre_autorizacao = (SELECT coalesce(pa.perc_pre_autorizacao, 0)
                                     FROM varno_ven.parametros pa WHERE pa.codigo_empresa = p.codigo_empresa)
     WHERE p.sequencial_pedido = p_sequencial_pedido $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.atualiza_perc_pre_autorizacao(double precision)
  IS 'Returns nothing; copies the company''s pre-authorisation share into the order.';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.inserir_notificacao_link_pgto(p_sequencial_pedido double precision)
  RETURNS void
  LANGUAGE sql
  AS $$
    INSERT INTO varno_ven.notificacao_link_pgto (id_notificacao_link_pgto, sequencial_pedido, url_link, data)
    SELECT nextval('varno_ven.sq_notificacao_link_pgto'), p.sequencial_pedido, p.url_link, sysdate()
      FROM varno_ven.pedido p
     WHERE p.sequencial_pedido = p_sequencial_pedido $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.inserir_notificacao_link_pgto(double precision)
  IS 'Returns nothing; queues a notice of the order''s payment link for the customer.';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_ven_pkg_pedido TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_ven_pkg_pedido.busca_valor_pre_autorizacao(double precision),
  varno_ven_pkg_pedido.atualiza_perc_pre_autorizacao(double precision),
  varno_ven_pkg_pedido.inserir_notificacao_link_pgto(double precision) TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_mat.integracao_api, varno_mat.integracao_recurso,
  varno_mat.integracao_log, varno_ven.produto, varno_ven.historico_transacao_cartao,
  varno_ven.motivo_autorizacao_pagamento, varno_ven.notificacao_link_pgto TO "VARNO_USER";
GRANT USAGE, SELECT ON varno_mat.sq_integracao_log, varno_ven.sq_historico_transacao_cartao,
  varno_ven.sq_notificacao_link_pgto TO "VARNO_USER";
