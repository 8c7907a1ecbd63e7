-- What the order header's save rules read and write: address and tax registers, region and
-- team links, agreements, ports and sections, tax groups of the items, the holiday calendar with
-- the next-business-day routine, the customer's credit history of the replicated-limit mode with
-- its refresh procedure, and the customer columns the credit panel shows.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_fin_pkg_financeiro AUTHORIZATION "VARNO";

-- Columns on registers other files create (added before the role switch, whoever owns them).
ALTER TABLE varno_fin.regiao_venda ADD COLUMN IF NOT EXISTS sequencial_setor_venda numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS numero_lacre varchar(100);
ALTER TABLE varno_ven.categoria_pedido
  ADD COLUMN IF NOT EXISTS gera_consistencia_entrada numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS valida_suframa            numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS venda_exportacao_indireta numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS tolerancia                numeric(9,4);
ALTER TABLE varno_fin.cliente
  ADD COLUMN IF NOT EXISTS suframa                     varchar(20),
  ADD COLUMN IF NOT EXISTS data_validade_suframa       oracle.date,
  ADD COLUMN IF NOT EXISTS bloqueio_limite             numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS forma_analise_credito       numeric(1),
  ADD COLUMN IF NOT EXISTS id_tipo_analise_credito     numeric(10),
  ADD COLUMN IF NOT EXISTS limite_credito              numeric(15,2),
  ADD COLUMN IF NOT EXISTS limite_pedido               numeric(15,2),
  ADD COLUMN IF NOT EXISTS sequencial_situacao_cliente numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco     numeric(10),
  ADD COLUMN IF NOT EXISTS cgc_matriz                  varchar(20);
CREATE TABLE IF NOT EXISTS varno_ven.item_distribuicao_pedido (
  sequencial_pedido      numeric(10) NOT NULL,
  sequencial_item_pedido numeric(10)
);
ALTER TABLE varno_ven.item_distribuicao_pedido ADD COLUMN IF NOT EXISTS id_distribuicao_pedido numeric(10);

SET ROLE "VARNO";

-- States with the region the tax rules use as destination.
CREATE TABLE IF NOT EXISTS varno_mat.estado (
  uf   varchar(2) PRIMARY KEY,
  nome varchar(100)
);
ALTER TABLE varno_mat.estado ADD COLUMN IF NOT EXISTS codigo_regiao numeric(5);

CREATE TABLE IF NOT EXISTS varno_ven.porto (
  sequencial_porto numeric(10) PRIMARY KEY,
  descricao        varchar(100)
);

CREATE TABLE IF NOT EXISTS varno_ven.secao_comercial (
  id_secao_comercial numeric(10) PRIMARY KEY,
  descricao          varchar(100)
);

-- Tax groups of products; an item's group must have a row for the category and destination.
CREATE TABLE IF NOT EXISTS varno_ven.grupo_icms (
  id_grupo_icms     numeric(10) PRIMARY KEY,
  codigo_grupo_icms varchar(20),
  descricao         varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_ven.item_grupo_icms (
  id_grupo_icms               numeric(10) NOT NULL,
  destino                     numeric(5) NOT NULL,
  sequencial_categoria_pedido numeric(10) NOT NULL
);

-- Collection species allowed in a sales region (none listed: any).
CREATE TABLE IF NOT EXISTS varno_fin.regiao_especie_cobranca (
  sequencial_regiao_venda numeric(10) NOT NULL,
  id_especie_cobranca     numeric(10) NOT NULL,
  PRIMARY KEY (sequencial_regiao_venda, id_especie_cobranca)
);

-- Warehouses; a third party's stock has the third party's entity as related entity.
CREATE TABLE IF NOT EXISTS varno_mat.almoxarifado (
  id_almoxarifado         numeric(10) PRIMARY KEY,
  descricao               varchar(100),
  tipo                    varchar(2),
  id_entidade_relacionada numeric(10)
);
CREATE OR REPLACE VIEW varno_mat.v_almoxarifado AS
  SELECT id_almoxarifado, descricao, tipo, id_entidade_relacionada FROM varno_mat.almoxarifado;

-- Orders grouped by the order-grouping program: the distribution and its order.
CREATE TABLE IF NOT EXISTS varno_ven.distribuicao_pedido (
  id_distribuicao_pedido numeric(10) PRIMARY KEY,
  sequencial_pedido      numeric(10)
);

-- Commercial agreements: an empty key column matches any value; REDE 1 agreements are a
-- chain's (the head office's customer row), offered to its branches.
CREATE TABLE IF NOT EXISTS varno_ven.condicao_desconto (
  id_condicao_desconto         numeric(10) PRIMARY KEY,
  codigo_empresa               numeric(5),
  codigo_cliente               numeric(10),
  codigo_representante         numeric(10),
  seq_especie_cobranca         numeric(10),
  seq_condicao_pagamento       numeric(10),
  id_secao_comercial           numeric(10),
  rede                         numeric(1) DEFAULT 0,
  desconto_financeiro          numeric(15,2) DEFAULT 0,
  desconto_instrucao           numeric(15,2) DEFAULT 0,
  desconto_financeiro_acrescido numeric(15,2) DEFAULT 0,
  desconto_instrucao_acrescido numeric(15,2) DEFAULT 0
);

-- Holidays: a row without company is a holiday of every company.
CREATE TABLE IF NOT EXISTS varno_fin.feriado (
  data           oracle.date NOT NULL,
  codigo_empresa numeric(5),
  descricao      varchar(100)
);
CREATE INDEX IF NOT EXISTS feriado_data ON varno_fin.feriado (data);

-- Credit history of the replicated-limit mode, refreshed by ATUALIZA_HIST_CREDITO_CLIENTE.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_historico_limite_credito_rpl;
CREATE TABLE IF NOT EXISTS varno_ven.historico_limite_credito_rpl (
  id_historico_limite_credito numeric(12) PRIMARY KEY,
  codigo_cliente              numeric(10) NOT NULL,
  data_atualizacao            oracle.date NOT NULL,
  valor_credito_total         numeric(15,2),
  valor_debito_financeiro     numeric(15,2),
  valor_pedidos_pendentes     numeric(15,2),
  valor_debito_total          numeric(15,2),
  valor_disponivel            numeric(15,2),
  observacao                  varchar(400),
  situacao_atualizacao        numeric(1)
);
CREATE INDEX IF NOT EXISTS historico_limite_credito_rpl_cliente
  ON varno_ven.historico_limite_credito_rpl (codigo_cliente, data_atualizacao);

-- Outside credit suppliers and their logos.
CREATE TABLE IF NOT EXISTS varno_fin.tipo_analise_credito (
  id_tipo_analise_credito numeric(10) PRIMARY KEY,
  descricao               varchar(100),
  supplier_logotipo       bytea
);

-- Routines ----------------------------------------------------------------------------------

-- The first business day on or after p_data: Saturdays, Sundays and the holidays of the
-- company (or of every company) are skipped.
CREATE OR REPLACE FUNCTION varno_fin_pkg_financeiro.vencimento_prorrogado(p_empresa double precision,
    p_data timestamp) RETURNS oracle.date
  LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  v_dia date := p_data::date;
BEGIN
  IF p_data IS NULL THEN
    RETURN NULL;
  END IF;
  WHILE extract(isodow FROM v_dia) IN (6, 7)
        OR EXISTS (SELECT 1 FROM varno_fin.feriado f
                    WHERE f.data::date = v_dia
                      AND (f.codigo_empresa IS NULL OR f.codigo_empresa = p_empresa)) LOOP
    v_dia := v_dia + 1;
  END LOOP;
  RETURN v_dia::oracle.date;
END $$;
COMMENT ON FUNCTION varno_fin_pkg_financeiro.vencimento_prorrogado(double precision, timestamp)
  IS 'Returns the first business day on or after the date (weekends and holidays skipped).';

-- Refreshes the customer's credit history from the customer package and returns 1 (0 when the
-- customer does not exist).
CREATE OR REPLACE FUNCTION varno_ven.atualiza_hist_credito_cliente(p_codigo_cliente double precision,
    p_atualizou double precision, p_empresa_local double precision) RETURNS numeric
  LANGUAGE plpgsql
  AS $$
DECLARE
  v_credito numeric;
  v_debito  numeric;
  v_pend    numeric;
BEGIN
  IF NOT EXISTS (SELECT 1 FROM varno_fin.cliente WHERE codigo_cliente = p_codigo_cliente) THEN
    RETURN 0;
  END IF;
  SELECT limite_credito INTO v_credito FROM varno_fin.cliente WHERE codigo_cliente = p_codigo_cliente;
  SELECT coalesce(sum(CASE WHEN tipo = 'D' THEN valor END), 0), coalesce(sum(CASE WHEN tipo = 'P' THEN valor END), 0)
    INTO v_debito, v_pend
    FROM varno_fin.credito_cliente_movimento WHERE codigo_cliente = p_codigo_cliente;
  INSERT INTO varno_ven.historico_limite_credito_rpl (id_historico_limite_credito, codigo_cliente, data_atualizacao,
      valor_credito_total, valor_debito_financeiro, valor_pedidos_pendentes, valor_debito_total, valor_disponivel,
      observacao, situacao_atualizacao)
  VALUES (nextval('varno_ven.sq_historico_limite_credito_rpl'), p_codigo_cliente, clock_timestamp()::oracle.date,
      coalesce(v_credito, 0), v_debito, v_pend, v_debito + v_pend, coalesce(v_credito, 0) - v_debito - v_pend,
      'LIMITE ATUALIZADO EM ' || to_char(clock_timestamp(), 'DD/MM/YYYY HH24:MI'), 1);
  RETURN 1;
END $$;
COMMENT ON FUNCTION varno_ven.atualiza_hist_credito_cliente(double precision, double precision, double precision)
  IS 'Writes a fresh credit-history row of the customer; returns P_ATUALIZOU (1 refreshed, 0 not).';

-- Due dates of a payment condition counted from a day, as "dd/mm/yyyy" texts joined by " - ".
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.vencimento_titulos(p_data oracle.date,
    p_sequencial_condicao_pagamento double precision, p_codigo_empresa double precision) RETURNS varchar
  LANGUAGE sql STABLE
  AS $$
    SELECT string_agg(to_char(varno_fin_pkg_financeiro.vencimento_prorrogado(p_codigo_empresa,
                        (coalesce(p_data::date, current_date) + coalesce(pc.dias, 0)::int)::timestamp), 'DD/MM/YYYY'),
                      ' - ' ORDER BY pc.numero_parcela)
      FROM varno_ven.parcela_condicao pc
     WHERE pc.sequencial_condicao_pagamento = p_sequencial_condicao_pagamento $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.vencimento_titulos(oracle.date, double precision, double precision)
  IS 'Returns the due dates of the condition''s instalments counted from the day (business days), or null.';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_fin_pkg_financeiro TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_fin_pkg_financeiro TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION varno_ven.atualiza_hist_credito_cliente(double precision, double precision, double precision),
  varno_ven_pkg_pedido.vencimento_titulos(oracle.date, double precision, double precision) TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON
  varno_mat.estado, varno_ven.porto, varno_ven.secao_comercial, varno_ven.grupo_icms, varno_ven.item_grupo_icms,
  varno_fin.regiao_especie_cobranca, varno_mat.almoxarifado, varno_ven.distribuicao_pedido,
  varno_ven.item_distribuicao_pedido, varno_ven.condicao_desconto, varno_fin.feriado,
  varno_ven.historico_limite_credito_rpl, varno_fin.tipo_analise_credito
  TO "VARNO_USER";
GRANT SELECT ON varno_mat.v_almoxarifado TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_historico_limite_credito_rpl TO "VARNO_USER";
