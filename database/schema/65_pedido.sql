-- The order list: the order header columns the list and its editor read, the registers the
-- list joins (agents, price tables, payment conditions, sales teams, region rights, export
-- containers), the debts the overdue-customer check reads, and the item value routine.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_item_pedido AUTHORIZATION "VARNO";
SET ROLE "VARNO";

-- Order header --------------------------------------------------------------------------
ALTER TABLE varno_ven.pedido
  ADD COLUMN IF NOT EXISTS id_equipe_venda              numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_tabela_preco      numeric(10),
  ADD COLUMN IF NOT EXISTS codigo_modalidade_frete      numeric(1),
  ADD COLUMN IF NOT EXISTS data_faturamento             oracle.date,
  ADD COLUMN IF NOT EXISTS data_criacao                 oracle.date,
  ADD COLUMN IF NOT EXISTS data_chegada                 oracle.date,
  ADD COLUMN IF NOT EXISTS desconto_promocional         numeric(15,6) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_concedido           numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_duplicata           numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS desconto_especial            numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pedido_plataforma            numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS pedido_cliente               varchar(30),
  ADD COLUMN IF NOT EXISTS forma_pedido                 varchar(1),
  ADD COLUMN IF NOT EXISTS mercado                      varchar(1),
  ADD COLUMN IF NOT EXISTS origem                       varchar(1),
  ADD COLUMN IF NOT EXISTS situacao_sintegra            varchar(1),
  ADD COLUMN IF NOT EXISTS valor_frete                  numeric(15,2) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cobrar_frete_venda           numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS usuario_cancelamento         varchar(30),
  ADD COLUMN IF NOT EXISTS usuario_alteracao            varchar(30),
  ADD COLUMN IF NOT EXISTS data_alteracao               oracle.date,
  ADD COLUMN IF NOT EXISTS comissao                     numeric(7,4) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS sequencial_cota              numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_redespacho        numeric(10),
  ADD COLUMN IF NOT EXISTS preferencia_faturamento      numeric(3),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao     numeric(10),
  ADD COLUMN IF NOT EXISTS codigo_natureza_remessa      numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_local_entrega     numeric(10),
  ADD COLUMN IF NOT EXISTS id_secao_comercial           numeric(10),
  ADD COLUMN IF NOT EXISTS sequencial_porto             numeric(10),
  ADD COLUMN IF NOT EXISTS condicao_desconto_valor      numeric(15,2),
  ADD COLUMN IF NOT EXISTS condicao_desconto_acrescer   numeric(15,2),
  ADD COLUMN IF NOT EXISTS data_embarque                oracle.date,
  ADD COLUMN IF NOT EXISTS numero_reservado_nota        numeric(10),
  ADD COLUMN IF NOT EXISTS serie_reservado_nota         varchar(3),
  ADD COLUMN IF NOT EXISTS nota_devolucao               numeric(10),
  ADD COLUMN IF NOT EXISTS obs_cont                     varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_nota              varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_corpo_nota        varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_certificado       varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_frete             varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_pedido            varchar(4000),
  ADD COLUMN IF NOT EXISTS observacao_nota_remessa      varchar(4000);

-- Cancellation days of an agent that differ from the company's.
CREATE TABLE IF NOT EXISTS varno_ven.parametros_excecao_agente_can (
  codigo_empresa       numeric(5) NOT NULL,
  codigo_representante numeric(10) NOT NULL,
  dias_cancelamento    numeric(5),
  PRIMARY KEY (codigo_empresa, codigo_representante)
);

-- One row per new order when the configuration controls order numbering.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_ocorrencia_pedido;
CREATE TABLE IF NOT EXISTS varno_ven.ocorrencia_pedido (
  id_ocorrencia_pedido   numeric(12) PRIMARY KEY,
  sequencial_pedido      numeric(10) NOT NULL,
  codigo_empresa         numeric(5),
  data_ult_alteracao     oracle.date,
  status_pedido          numeric(2),
  usuario_ult_alt_pedido varchar(30),
  status_faturamento     numeric(2),
  data_pedido            oracle.date
);

-- Invoice numbers reserved for an order (one reservation per series and number, so two
-- orders saved at the same moment can never hold the same number).
CREATE SEQUENCE IF NOT EXISTS varno_mat.sq_inutilizacao_nfe;
CREATE TABLE IF NOT EXISTS varno_mat.inutilizacao_nfe (
  id_inutilizacao_nfe numeric(12) PRIMARY KEY,
  codigo_empresa      numeric(5),
  sequencial_pedido   numeric(10),
  serie               varchar(3),
  numero_inicial      numeric(10),
  numero_final        numeric(10),
  motivo              varchar(400),
  usuario_criacao     varchar(30),
  data_criacao        oracle.date
);
CREATE UNIQUE INDEX IF NOT EXISTS inutilizacao_nfe_numero ON varno_mat.inutilizacao_nfe (serie, numero_inicial);
CREATE INDEX IF NOT EXISTS inutilizacao_nfe_pedido ON varno_mat.inutilizacao_nfe (sequencial_pedido);

ALTER TABLE varno_ven.item_pedido
  ADD COLUMN IF NOT EXISTS quantidade_peso       numeric(12,3) DEFAULT 0,  -- weighed at shipping
  ADD COLUMN IF NOT EXISTS quantidade_expedido   numeric(12,3) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS quantidade_original   numeric(12,3),
  ADD COLUMN IF NOT EXISTS peso_medio_estoque    numeric(12,4),
  ADD COLUMN IF NOT EXISTS modo_embarque         varchar(1);

-- Company parameters the order list and its checks read.
ALTER TABLE varno_ven.parametros
  ADD COLUMN IF NOT EXISTS sq_pedido                      varchar(61),
  ADD COLUMN IF NOT EXISTS validar_tipo_frete_romaneio    numeric(1),
  ADD COLUMN IF NOT EXISTS valida_cliente_dev_romaneio    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS corte_automatico_pedido        numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_ordem_carregamento     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_limite_credito_rpl     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS consulta_sintegra              numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS consulta_sintegra_marchant     numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS utiliza_frete_pedido           numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS dias_maximo_entrega            numeric(5),
  ADD COLUMN IF NOT EXISTS tabela_preco_descentralizada   numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS altera_comissao_item_pedido    numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS layout_exportacao_dados        numeric(2),
  ADD COLUMN IF NOT EXISTS emitir_alerta_pedido_pendente  numeric(1),
  ADD COLUMN IF NOT EXISTS emitir_alert_pedido_dt_futura  numeric(1),
  ADD COLUMN IF NOT EXISTS cancelar_aut_pedidos           numeric(1),
  ADD COLUMN IF NOT EXISTS busca_especie_cobranca_venda   numeric(1),
  ADD COLUMN IF NOT EXISTS id_especie_cobranca_padrao     numeric(10),
  ADD COLUMN IF NOT EXISTS item_pedido_abaixo_tabela      numeric(1),
  ADD COLUMN IF NOT EXISTS tipo_dias_maximo_entrega       varchar(1),
  ADD COLUMN IF NOT EXISTS ped_exibir_obs_corpo           numeric(1),
  ADD COLUMN IF NOT EXISTS utiliza_estoque_reservado      numeric(1),
  ADD COLUMN IF NOT EXISTS ped_exibir_obs_faturamento     numeric(1),
  ADD COLUMN IF NOT EXISTS validar_duplicidade_pedido     numeric(1),
  ADD COLUMN IF NOT EXISTS dias_cancelamento_pedido       numeric(5);

ALTER TABLE varno.config_varno
  ADD COLUMN IF NOT EXISTS controla_numeracao_pedido numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS gerar_romaneio_pedido     numeric(1) DEFAULT 0;

-- Registers joined by the list ------------------------------------------------------------
-- Agents: the one agent register. CODIGO_REPRESENTANTE is the agent's code (what the order
-- stores); its entity (ID_ENTIDADE) carries the entity code the screens show and type.
CREATE TABLE IF NOT EXISTS varno_fin.representante (
  codigo_representante numeric(10) PRIMARY KEY,
  razao_social         varchar(100),
  nome_fantasia        varchar(100),
  fone                 varchar(30),
  e_mail               varchar(200),
  id_entidade          numeric(10),
  tipo_agente          varchar(1),
  venda_padrao         varchar(10),
  composicao           varchar(1) DEFAULT 'S'   -- commission type 'S', 'O', 'R', 'M'
);
CREATE INDEX IF NOT EXISTS representante_entidade ON varno_fin.representante (id_entidade);

-- Products: the one product register (weights, packing, units, tax group).
CREATE TABLE IF NOT EXISTS varno_ven.produto (
  codigo_produto        varchar(20) PRIMARY KEY,
  descricao             varchar(200),
  codigo_material       varchar(20),
  codigo_barra          varchar(20),
  codigo_unidade        varchar(10),
  codigo_unidade_medida varchar(3),
  codigo_unidade_peso   varchar(3),
  peso_bruto            numeric(12,4) DEFAULT 0,
  peso_liquido          numeric(12,4) DEFAULT 0,
  quantidade_caixa      numeric(12,3) DEFAULT 1,
  quantidade_embalagem  numeric(12,3) DEFAULT 1,
  volume                numeric(12,6) DEFAULT 0,
  id_embalagem          numeric(10),
  embalagem_individual  numeric(12,3),
  embalagem_coletiva    numeric(12,3),
  tara_producao         numeric(12,3),
  tipo_classificacao    varchar(5),
  sequencial_produto    numeric(10),
  sequencial_linha      numeric(10),
  id_grupo_icms         numeric(10)
);

CREATE TABLE IF NOT EXISTS varno_ven.tabela_preco (
  sequencial_tabela_preco  numeric(10) PRIMARY KEY,
  numero_tabela            numeric(10),
  descricao                varchar(100) NOT NULL,
  codigo_indice            numeric(10),
  tipo_qtde_negociada      varchar(1),               -- 'P' negotiated per product mix
  variacao_unidade_vendida numeric(1) DEFAULT 0
);

CREATE TABLE IF NOT EXISTS varno_ven.condicao_pagamento (
  sequencial_condicao_pagamento numeric(10) PRIMARY KEY,
  codigo_condicao_pagamento     numeric(10),
  descricao                     varchar(100) NOT NULL
);

CREATE TABLE IF NOT EXISTS varno_ven.equipe_venda (
  id_equipe_venda     numeric(10) PRIMARY KEY,
  codigo_equipe_venda numeric(10) NOT NULL,
  descricao           varchar(100) NOT NULL
);

-- Who belongs to a sales team; VISUALIZA_PEDIDO_EQUIPE 1 sees the team's orders of others too.
CREATE TABLE IF NOT EXISTS varno_ven.equipe_venda_usuario (
  id_equipe_venda         numeric(10) NOT NULL,
  username                varchar(30) NOT NULL,
  visualiza_pedido_equipe numeric(1) DEFAULT 0,
  PRIMARY KEY (id_equipe_venda, username)
);

-- Sales regions whose orders a user without VISUALIZAR_PEDIDOS may see.
CREATE TABLE IF NOT EXISTS varno_fin.regiao_usuario (
  sequencial_regiao_venda numeric(10) NOT NULL,
  username                varchar(30) NOT NULL,
  PRIMARY KEY (sequencial_regiao_venda, username)
);

-- An order with a container row is an export order.
CREATE TABLE IF NOT EXISTS varno_ven.container (
  id_container      numeric(10) PRIMARY KEY,
  sequencial_pedido numeric(10) NOT NULL
);
CREATE INDEX IF NOT EXISTS container_pedido ON varno_ven.container (sequencial_pedido);

-- Minimum order value per agent and collection species.
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca_repres (
  codigo_representante numeric(10) NOT NULL,
  id_especie_cobranca  numeric(10) NOT NULL,
  pedido_minimo        numeric(15,2) DEFAULT 0,
  PRIMARY KEY (codigo_representante, id_especie_cobranca)
);

-- Collection species tied to a customer.
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca_cliente (
  codigo_cliente      numeric(10) NOT NULL,
  id_especie_cobranca numeric(10) NOT NULL,
  PRIMARY KEY (codigo_cliente, id_especie_cobranca)
);

-- Debts the overdue-customer check reads ---------------------------------------------------
ALTER TABLE varno_fin.titulo_receber
  ADD COLUMN IF NOT EXISTS codigo_cliente       numeric(10),
  ADD COLUMN IF NOT EXISTS codigo_empresa_local numeric(5),
  ADD COLUMN IF NOT EXISTS numero_titulo        varchar(30),
  ADD COLUMN IF NOT EXISTS data_baixa           oracle.date;
CREATE INDEX IF NOT EXISTS titulo_receber_cliente ON varno_fin.titulo_receber (codigo_cliente);

CREATE TABLE IF NOT EXISTS varno_fin.cheque_pre (
  sequencial_cheque_pre numeric(12) PRIMARY KEY,
  codigo_cliente        numeric(10) NOT NULL,
  codigo_empresa_local  numeric(5),
  numero_cheque         numeric(10),
  vencimento            oracle.date,
  valor                 numeric(15,2),
  data_baixa            oracle.date
);
CREATE INDEX IF NOT EXISTS cheque_pre_cliente ON varno_fin.cheque_pre (codigo_cliente);

CREATE TABLE IF NOT EXISTS varno_fin.motivo_devolucao (
  codigo_motivo_devolucao numeric(5) PRIMARY KEY,
  descricao               varchar(100) NOT NULL
);

-- Movements of a cheque; TIPO 2 is a return (with its reason).
CREATE TABLE IF NOT EXISTS varno_fin.movimento_cheque_pre (
  sequencial_movimento    numeric(12) PRIMARY KEY,
  sequencial_cheque_pre   numeric(12) NOT NULL,
  tipo                    numeric(2),
  codigo_motivo_devolucao numeric(5),
  data                    oracle.date
);
CREATE INDEX IF NOT EXISTS movimento_cheque_pre_cheque ON varno_fin.movimento_cheque_pre (sequencial_cheque_pre);

-- Items of an order still waiting for a price release.
CREATE OR REPLACE FUNCTION varno_ven_pkg_item_pedido.aguardando_liberacao_preco(p_sequencial_pedido double precision)
  RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT 0::numeric $$;
COMMENT ON FUNCTION varno_ven_pkg_item_pedido.aguardando_liberacao_preco(double precision)
  IS 'Returns the number of items of the order waiting for a price release (no release requests here: 0).';

RESET ROLE;

-- Oracle compares a number with LIKE through its text; the list search does that on codes.
CREATE OR REPLACE FUNCTION public.varno_numeric_like(numeric, text) RETURNS boolean
  LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text LIKE $2 $$;
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_operator o JOIN pg_namespace n ON n.oid = o.oprnamespace
                  WHERE n.nspname = 'public' AND o.oprname = '~~'
                    AND o.oprleft = 'numeric'::regtype AND o.oprright = 'text'::regtype) THEN
    CREATE OPERATOR public.~~ (LEFTARG = numeric, RIGHTARG = text, FUNCTION = public.varno_numeric_like);
  END IF;
END $$;


GRANT USAGE ON SCHEMA varno_ven_pkg_item_pedido TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_item_pedido TO "VARNO_USER";
GRANT EXECUTE ON FUNCTION public.varno_numeric_like(numeric, text) TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON
  varno_fin.representante, varno_ven.produto, varno_ven.tabela_preco, varno_ven.condicao_pagamento, varno_ven.equipe_venda,
  varno_ven.equipe_venda_usuario, varno_fin.regiao_usuario, varno_ven.container,
  varno_fin.especie_cobranca_repres, varno_fin.especie_cobranca_cliente, varno_fin.cheque_pre,
  varno_fin.motivo_devolucao, varno_fin.movimento_cheque_pre, varno_ven.ocorrencia_pedido,
  varno_mat.inutilizacao_nfe, varno_ven.parametros_excecao_agente_can
  TO "VARNO_USER";
GRANT USAGE, SELECT ON SEQUENCE varno_ven.sq_ocorrencia_pedido, varno_mat.sq_inutilizacao_nfe TO "VARNO_USER";
