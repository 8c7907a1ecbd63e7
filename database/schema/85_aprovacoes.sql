-- Price releases (with the approval bands of the users and the default products of the batch
-- release) and credit-limit change requests, with the registers and the server routines these
-- screens read: entity codes and trade names, client terms and tables, agent links, table
-- prices, credit situation of a customer.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_tabela_preco AUTHORIZATION "VARNO";
CREATE SCHEMA IF NOT EXISTS varno_fin_pkg_cliente AUTHORIZATION "VARNO";
-- Columns on registers that other parts of the system create (some of them as the superuser):
-- added here before the role switch so that whoever owns the table, the column comes.
CREATE TABLE IF NOT EXISTS varno_fin.representante (
  codigo_representante numeric(10) PRIMARY KEY,
  razao_social         varchar(100)
);
ALTER TABLE varno_ven.entidade
  ADD COLUMN IF NOT EXISTS codigo_entidade numeric(10),
  ADD COLUMN IF NOT EXISTS fantasia        varchar(100),
  ADD COLUMN IF NOT EXISTS razao_social    varchar(100);
ALTER TABLE varno_fin.cliente
  ADD COLUMN IF NOT EXISTS id_entidade                 numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_situacao_cliente numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco     numeric(10),
  ADD COLUMN IF NOT EXISTS limite_credito              numeric(15,2),
  ADD COLUMN IF NOT EXISTS limite_pedido               numeric(15,2),
  ADD COLUMN IF NOT EXISTS cgc_matriz                  varchar(20);
ALTER TABLE varno_fin.representante ADD COLUMN IF NOT EXISTS id_entidade numeric(10);
ALTER TABLE varno_ven.tabela_preco
  ADD COLUMN IF NOT EXISTS codigo_empresa numeric(5),
  ADD COLUMN IF NOT EXISTS tipo_preco     varchar(2) DEFAULT 'CA',  -- 'CA', 'CO' or 'UN'
  ADD COLUMN IF NOT EXISTS cancelado      numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.produto
  ADD COLUMN IF NOT EXISTS sequencial_produto numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_linha   numeric(10);
ALTER TABLE varno_ven.parametros
  ADD COLUMN IF NOT EXISTS liberar_preco_acordo_qtde_neg numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS ativar_controle_anali_credito numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS tolerancia numeric(9,4);
CREATE INDEX IF NOT EXISTS entidade_codigo ON varno_ven.entidade (codigo_entidade);
CREATE UNIQUE INDEX IF NOT EXISTS produto_sequencial ON varno_ven.produto (sequencial_produto);

SET ROLE "VARNO";

-- Registers ---------------------------------------------------------------------------------

CREATE OR REPLACE VIEW varno_ven.v_entidade AS
  SELECT id_entidade, codigo_entidade, nome, fantasia, razao_social, cgc, ativa FROM varno_ven.entidade;

CREATE TABLE IF NOT EXISTS varno_fin.situacao_cliente (
  sequencial_situacao_cliente numeric(10) PRIMARY KEY,
  descricao                   varchar(100) NOT NULL
);

-- Agents of a client; a link with DATA_EXCLUSAO or USUARIO_EXCLUSAO set is no longer live.
CREATE TABLE IF NOT EXISTS varno_fin.cliente_representante (
  codigo_cliente       numeric(10) NOT NULL,
  codigo_representante numeric(10) NOT NULL,
  data_exclusao        oracle.date,
  usuario_exclusao     varchar(30)
);

-- Payment terms of a credit situation; PRINCIPAL 1 marks the default one.
CREATE TABLE IF NOT EXISTS varno_fin.condicao_situacao (
  sequencial_situacao_cliente   numeric(10) NOT NULL,
  sequencial_condicao_pagamento numeric(10) NOT NULL,
  principal                     numeric(1) DEFAULT 0
);

CREATE TABLE IF NOT EXISTS varno_fin.cliente_tabela_preco (
  codigo_cliente          numeric(10) NOT NULL,
  sequencial_tabela_preco numeric(10) NOT NULL,
  padrao                  numeric(1)
);

CREATE TABLE IF NOT EXISTS varno_ven.tabela_preco_condicao (
  sequencial_tabela_preco       numeric(10) NOT NULL,
  sequencial_condicao_pagamento numeric(10) NOT NULL,
  acrescimo                     numeric(9,4) DEFAULT 0,
  precisao                      numeric(2) DEFAULT 2,
  limite_desconto               numeric(9,4) DEFAULT 0
);

CREATE TABLE IF NOT EXISTS varno_ven.tabela_preco_representante (
  sequencial_tabela_preco numeric(10) NOT NULL,
  codigo_representante    numeric(10) NOT NULL
);

-- Prices of a table; for tables of price type 'CO' one row per term.
CREATE TABLE IF NOT EXISTS varno_ven.item_preco (
  sequencial_tabela_preco       numeric(10) NOT NULL,
  sequencial_produto            numeric(10) NOT NULL,
  sequencial_condicao_pagamento numeric(10),
  preco                         numeric(15,4) DEFAULT 0,
  preco_custo                   numeric(15,4),
  desconto                      numeric(9,4) DEFAULT 0,
  permite_desconto              numeric(1) DEFAULT 0,
  venda_liberada                numeric(1) DEFAULT 0,
  faixa1 numeric(15,3), faixa2 numeric(15,3), faixa3 numeric(15,3),
  faixa4 numeric(15,3), faixa5 numeric(15,3), faixa6 numeric(15,3),
  vlr_desconto_faixa  numeric(15,4) DEFAULT 0, vlr_desconto_faixa2 numeric(15,4) DEFAULT 0,
  vlr_desconto_faixa3 numeric(15,4) DEFAULT 0, vlr_desconto_faixa4 numeric(15,4) DEFAULT 0,
  vlr_desconto_faixa5 numeric(15,4) DEFAULT 0, vlr_desconto_faixa6 numeric(15,4) DEFAULT 0
);

-- One price row per table and product (the row without a term first) with the table's variation flag.
CREATE OR REPLACE VIEW varno_ven.v_tabela_preco_variacao AS
  SELECT DISTINCT ON (i.sequencial_tabela_preco, i.sequencial_produto)
         i.*, t.variacao_unidade_vendida
    FROM varno_ven.item_preco i
    JOIN varno_ven.tabela_preco t ON t.sequencial_tabela_preco = i.sequencial_tabela_preco
   ORDER BY i.sequencial_tabela_preco, i.sequencial_produto, i.sequencial_condicao_pagamento NULLS FIRST;

-- Price releases ----------------------------------------------------------------------------
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_liberacao_preco;
CREATE TABLE IF NOT EXISTS varno_ven.liberacao_preco (
  id_liberacao_preco            numeric(12) PRIMARY KEY,
  codigo_empresa                numeric(5) NOT NULL,
  codigo_cliente                numeric(10),
  codigo_representante          numeric(10),
  sequencial_tabela_preco       numeric(10),
  sequencial_condicao_pagamento numeric(10),
  sequencial_produto            numeric(10),
  preco_anterior                numeric(15,4),
  preco_liberado                numeric(15,4),
  data_vencimento               oracle.date,
  data_vencimento_final         oracle.date,
  comissao                      numeric(9,4),
  altera_comissao               numeric(1) DEFAULT 0,
  preco_custo_anterior          numeric(15,4),
  preco_custo_liberado          numeric(15,4),
  altera_preco_custo            numeric(1) DEFAULT 0,
  venda_liberada                numeric(1),
  liberado_preco_fora_alcada    numeric(1) DEFAULT 0,
  peso_minimo_liberacao         numeric(15,3),
  rede                          numeric(1) DEFAULT 0,
  sequencial_item_pedido        numeric(12),
  usuario                       varchar(30) DEFAULT session_user
);
CREATE INDEX IF NOT EXISTS liberacao_preco_escolha
  ON varno_ven.liberacao_preco (codigo_empresa, codigo_cliente, sequencial_tabela_preco, sequencial_produto);

CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_liberacao_preco_produto;
CREATE TABLE IF NOT EXISTS varno_ven.liberacao_preco_produto (
  id_liberacao_preco_produto numeric(10) PRIMARY KEY,
  sequencial_produto         numeric(10) NOT NULL UNIQUE
);

CREATE TABLE IF NOT EXISTS varno_ven.faixa_liberacao_preco (
  id_faixa_liberacao_preco numeric(10) PRIMARY KEY,
  percentual_minimo        numeric(15,4) NOT NULL,
  percentual_maximo        numeric(15,4) NOT NULL,
  tipo_faixa               varchar(1) DEFAULT 'P'   -- 'V' amount per unit, else percentage
);
CREATE TABLE IF NOT EXISTS varno_ven.faixa_liberacao_preco_user (
  id_faixa_liberacao_preco numeric(10) NOT NULL,
  usuario                  varchar(30) NOT NULL
);

-- Credit-limit change requests --------------------------------------------------------------
CREATE TABLE IF NOT EXISTS varno_ven.permissao_analise_credito (
  codigo_empresa    numeric(5) NOT NULL,
  usuario           varchar(30) NOT NULL,
  solicitar_credito numeric(1) DEFAULT 0,
  PRIMARY KEY (codigo_empresa, usuario)
);

CREATE SEQUENCE IF NOT EXISTS varno_fin.sq_limite_solicitacao;
CREATE TABLE IF NOT EXISTS varno_fin.limite_solicitacao (
  id_limite_solicitacao       numeric(12) PRIMARY KEY,
  codigo_cliente              numeric(10) NOT NULL,
  data                        oracle.date NOT NULL,
  usuario                     varchar(30),
  valor_solicitado            numeric(15,2),
  motivo                      varchar(128),
  situacao                    varchar(1) DEFAULT 'P',
  data_situacao               oracle.date,
  valor_anterior              numeric(15,2),
  valor_aprovado              numeric(15,2),
  valor_recomendado           numeric(15,2),
  observacao                  varchar(4000),
  sequencial_situacao_cliente numeric(10),
  situacao_aprovada           numeric(10),
  data_aprovacao              oracle.date,
  usuario_aprovacao           varchar(30),
  origem                      varchar(2)
);
CREATE INDEX IF NOT EXISTS limite_solicitacao_data ON varno_fin.limite_solicitacao (data);

CREATE TABLE IF NOT EXISTS varno_fin.credito_cliente_movimento (
  codigo_cliente numeric(10) NOT NULL,
  tipo           varchar(1) NOT NULL,   -- 'D' open financial debt, 'P' pending order value
  valor          numeric(15,2) NOT NULL
);

-- Server routines ---------------------------------------------------------------------------
CREATE OR REPLACE FUNCTION varno_fin_pkg_cliente.limite_credito(p_cliente double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT limite_credito FROM varno_fin.cliente WHERE codigo_cliente = p_cliente $$;
COMMENT ON FUNCTION varno_fin_pkg_cliente.limite_credito(double precision)
  IS 'Returns the credit limit of the customer (null when none is set).';

CREATE OR REPLACE FUNCTION varno_fin_pkg_cliente.valor_debito(p_cliente double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce(sum(valor), 0) FROM varno_fin.credito_cliente_movimento
         WHERE codigo_cliente = p_cliente AND tipo = 'D' $$;
COMMENT ON FUNCTION varno_fin_pkg_cliente.valor_debito(double precision)
  IS 'Returns the open financial debt of the customer.';

CREATE OR REPLACE FUNCTION varno_fin_pkg_cliente.pedidos_pendentes(p_cliente double precision,
    p_pedido double precision, p_empresa double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce(sum(valor), 0) FROM varno_fin.credito_cliente_movimento
         WHERE codigo_cliente = p_cliente AND tipo = 'P' $$;
COMMENT ON FUNCTION varno_fin_pkg_cliente.pedidos_pendentes(double precision, double precision, double precision)
  IS 'Returns the value of the customer''s orders not yet invoiced.';

-- Minimum price of a product in a table: the lowest price row of the table for the product (the
-- term's row or the row without a term), 0 when the product is not priced.
CREATE OR REPLACE FUNCTION varno_ven_pkg_tabela_preco.preco_minimo(p_tabela double precision,
    p_produto double precision, p_empresa double precision, p_cliente double precision,
    p_condicao double precision, p_data timestamp, p_linha double precision, p_regiao double precision,
    p_representante double precision DEFAULT NULL) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT coalesce(min(preco), 0) FROM varno_ven.item_preco
         WHERE sequencial_tabela_preco = p_tabela AND sequencial_produto = p_produto
           AND (sequencial_condicao_pagamento IS NULL
                OR sequencial_condicao_pagamento = nullif(p_condicao, 0)) $$;
COMMENT ON FUNCTION varno_ven_pkg_tabela_preco.preco_minimo(double precision, double precision, double precision,
    double precision, double precision, timestamp, double precision, double precision, double precision)
  IS 'Returns the minimum price of the product in the table (0 when it is not priced there).';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_ven_pkg_tabela_preco, varno_fin_pkg_cliente TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_tabela_preco TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_fin_pkg_cliente TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON
  varno_fin.situacao_cliente, varno_fin.cliente_representante, varno_fin.condicao_situacao,
  varno_fin.cliente_tabela_preco, varno_ven.tabela_preco_condicao, varno_ven.tabela_preco_representante,
  varno_ven.item_preco, varno_ven.liberacao_preco, varno_ven.liberacao_preco_produto,
  varno_ven.faixa_liberacao_preco, varno_ven.faixa_liberacao_preco_user,
  varno_ven.permissao_analise_credito, varno_fin.limite_solicitacao, varno_fin.credito_cliente_movimento
  TO "VARNO_USER";
GRANT SELECT ON varno_ven.v_entidade, varno_ven.v_tabela_preco_variacao TO "VARNO_USER";
GRANT USAGE, SELECT ON varno_ven.sq_liberacao_preco, varno_ven.sq_liberacao_preco_produto,
  varno_fin.sq_limite_solicitacao TO "VARNO_USER";
