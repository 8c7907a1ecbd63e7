-- What an order item needs for its stock figures, FIFO campaign, shipping criteria, box and
-- pallet reservations and export references: the tables, the two stock functions of the
-- commercial stock and the sales-quota function, answering from tables that tests and demo fill.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_mat_pkg_saldo_estoque AUTHORIZATION "VARNO";
CREATE SCHEMA IF NOT EXISTS varno_ven_pkg_disponibilidade_produto AUTHORIZATION "VARNO";

ALTER TABLE varno.config_varno
  ADD COLUMN IF NOT EXISTS versao_estoque_comercial numeric(2) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS utiliza_exportacao       numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS id_camara_separacao numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_setor_venda numeric(10);
ALTER TABLE varno_ven.produto
  ADD COLUMN IF NOT EXISTS tempo_incubacao    numeric(6),
  ADD COLUMN IF NOT EXISTS principal          numeric(1) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS forma_movimentacao varchar(1);
ALTER TABLE varno_ven.categoria_pedido
  ADD COLUMN IF NOT EXISTS sub_operacao              varchar(10),
  ADD COLUMN IF NOT EXISTS venda_exportacao_indireta numeric(1) DEFAULT 0;
ALTER TABLE varno_mat.almoxarifado ADD COLUMN IF NOT EXISTS codigo_empresa numeric(10);
ALTER TABLE varno_pcp.lote_entrada
  ADD COLUMN IF NOT EXISTS sequencial_produto       numeric(10),
  ADD COLUMN IF NOT EXISTS id_pallet                numeric(10),
  ADD COLUMN IF NOT EXISTS id_endereco_almoxarifado numeric(10),
  ADD COLUMN IF NOT EXISTS quantidade               numeric(12,3) DEFAULT 1,
  ADD COLUMN IF NOT EXISTS expedido                 numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS cancelado                numeric(1) DEFAULT 0,
  ADD COLUMN IF NOT EXISTS data_impressa            oracle.date,
  ADD COLUMN IF NOT EXISTS data_etiqueta            oracle.date;
CREATE INDEX IF NOT EXISTS lote_entrada_produto_idx ON varno_pcp.lote_entrada (sequencial_produto);
CREATE INDEX IF NOT EXISTS lote_entrada_pallet_idx ON varno_pcp.lote_entrada (id_pallet);

ALTER TABLE varno_ven.item_pedido_exportacao
  ADD COLUMN IF NOT EXISTS codigo_material      varchar(20),
  ADD COLUMN IF NOT EXISTS quantidade_exportada numeric(14,4),
  ADD COLUMN IF NOT EXISTS numero_re            varchar(30);
ALTER TABLE varno_mat.item_entrada
  ADD COLUMN IF NOT EXISTS quantidade               numeric(14,3),
  ADD COLUMN IF NOT EXISTS codigo_natureza_operacao numeric(8,3),
  ADD COLUMN IF NOT EXISTS codigo_unidade_medida    varchar(10);
ALTER TABLE varno_nfe.nota_fiscal ADD COLUMN IF NOT EXISTS id_nota_fiscal numeric(10);
ALTER TABLE varno_pec.destino_abate
  ADD COLUMN IF NOT EXISTS sigla varchar(10),
  ADD COLUMN IF NOT EXISTS ativo numeric(1) DEFAULT 1;

SET ROLE "VARNO";

CREATE TABLE IF NOT EXISTS varno_ven.ordem_venda_item (
  id_ordem_venda     numeric(10) NOT NULL,
  sequencial_produto numeric(10) NOT NULL
);

-- Shipping criteria of an item: "P" production date, "V" validity date, "L" batch.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_criterio_expedicao;
CREATE TABLE IF NOT EXISTS varno_ven.criterio_expedicao (
  id_criterio_expedicao  numeric(12) PRIMARY KEY,
  sequencial_item_pedido numeric(10) NOT NULL,
  data_inicial           oracle.date,
  data_final             oracle.date,
  quantidade             numeric(14,3),
  usuario_criacao        varchar(30),
  automatico             numeric(1) DEFAULT 0,
  numero_lote            varchar(30),
  criterio               varchar(1)
);
CREATE INDEX IF NOT EXISTS criterio_expedicao_item_idx ON varno_ven.criterio_expedicao (sequencial_item_pedido);

-- Warehouse addresses, chambers, pallets and the separation occurrences that hold a pallet.
CREATE TABLE IF NOT EXISTS varno_mat.camara (
  id_camara            numeric(10) PRIMARY KEY,
  descricao            varchar(100),
  nao_disponivel_venda numeric(1) DEFAULT 0
);
CREATE TABLE IF NOT EXISTS varno_mat.endereco_almoxarifado (
  id_endereco_almoxarifado numeric(10) PRIMARY KEY,
  descricao                varchar(100),
  id_camara                numeric(10),
  id_almoxarifado          numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_pcp.pallet (
  id_pallet                numeric(10) PRIMARY KEY,
  situacao                 varchar(1),
  id_endereco_almoxarifado numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_ven.lote_separacao_ocorrencia (
  id_lote_separacao_ocorrencia numeric(10),
  id_pallet                    numeric(10),
  data_estorno                 oracle.date
);

-- Reservations of boxes and pallets by order items. A box or a pallet has at most one live
-- (not cancelled) reservation: two users reserving the same one at once get a refusal.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_item_reserva_caixa;
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_item_reserva_pallet;
CREATE TABLE IF NOT EXISTS varno_ven.item_reserva_caixa (
  id_item_reserva_caixa     numeric(12) PRIMARY KEY DEFAULT nextval('varno_ven.sq_item_reserva_caixa'),
  sequencial_item_pedido    numeric(10) NOT NULL,
  id_lote_entrada           numeric(10) NOT NULL,
  data_reserva              oracle.date,
  usuario_reserva           varchar(30),
  id_lote_separacao_leitura numeric(10),
  data_cancelamento         oracle.date,
  usuario_cancelamento      varchar(30)
);
CREATE UNIQUE INDEX IF NOT EXISTS item_reserva_caixa_viva_uk
  ON varno_ven.item_reserva_caixa (id_lote_entrada) WHERE data_cancelamento IS NULL;
CREATE INDEX IF NOT EXISTS item_reserva_caixa_item_idx ON varno_ven.item_reserva_caixa (sequencial_item_pedido);
CREATE TABLE IF NOT EXISTS varno_ven.item_reserva_pallet (
  id_item_reserva_pallet    numeric(12) PRIMARY KEY DEFAULT nextval('varno_ven.sq_item_reserva_pallet'),
  sequencial_item_pedido    numeric(10) NOT NULL,
  id_pallet                 numeric(10) NOT NULL,
  data_reserva              oracle.date,
  usuario_reserva           varchar(30),
  quantidade_reservada      numeric(12,3),
  id_lote_separacao_leitura numeric(10),
  data_cancelamento         oracle.date,
  usuario_cancelamento      varchar(30)
);
CREATE UNIQUE INDEX IF NOT EXISTS item_reserva_pallet_viva_uk
  ON varno_ven.item_reserva_pallet (id_pallet) WHERE data_cancelamento IS NULL;
CREATE INDEX IF NOT EXISTS item_reserva_pallet_item_idx ON varno_ven.item_reserva_pallet (sequencial_item_pedido);

-- Entry invoices that indirect exports come from, and what service invoices already declared.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_item_pedido_exportacao;
CREATE TABLE IF NOT EXISTS varno_mat.fornecedor (
  codigo_fornecedor numeric(10) PRIMARY KEY,
  razao_social      varchar(100)
);
CREATE TABLE IF NOT EXISTS varno_mat.nota_entrada (
  sequencial_nota_entrada numeric(10) PRIMARY KEY,
  nota_entrada            numeric(10),
  especie                 varchar(10),
  serie                   varchar(5),
  data_entrada            oracle.date,
  codigo_fornecedor       numeric(10),
  id_nota_fiscal          numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_mat.nota_saida (
  sequencial_nota_saida numeric(10) PRIMARY KEY,
  situacao              varchar(1)
);
CREATE TABLE IF NOT EXISTS varno_mat.item_nota_servico (
  id_item_nota_servico  numeric(10) PRIMARY KEY,
  sequencial_nota_saida numeric(10)
);
CREATE TABLE IF NOT EXISTS varno_mat.item_nota_exportacao (
  id_item_nota_servico    numeric(10),
  sequencial_nota_entrada numeric(10),
  codigo_material         varchar(20),
  quantidade_exportada    numeric(14,4)
);

-- What the stock functions answer: commercial balance per warehouse and product, and the
-- sales quota per company, product, region and sector.
CREATE TABLE IF NOT EXISTS varno_mat.saldo_comercial_disponivel (
  codigo_almoxarifado   numeric(10) NOT NULL DEFAULT 0,
  sequencial_produto    numeric(10) NOT NULL,
  codigo_material       varchar(20),
  quantidade_disponivel numeric(14,3) NOT NULL DEFAULT 0,
  peso_disponivel       numeric(14,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_almoxarifado, sequencial_produto)
);
CREATE TABLE IF NOT EXISTS varno_ven.cota_estoque_venda (
  codigo_empresa          numeric(10) NOT NULL,
  sequencial_produto      numeric(10) NOT NULL,
  sequencial_regiao_venda numeric(10),
  sequencial_setor_venda  numeric(10),
  id_campanha_fifo        numeric(10),
  quantidade              numeric(14,3) NOT NULL DEFAULT 0
);

-- Commercial balance rows of the material in the warehouse (every warehouse when 0) for the
-- day; the shipping date only says for which day it is wanted: one figure per product is kept.
CREATE OR REPLACE FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_comercial_disponivel(
    p_codigo_almoxarifado double precision, p_codigo_material text, p_data timestamp, p_data_embarque timestamp)
  RETURNS TABLE (sequencial_produto numeric, codigo_material varchar, quantidade_disponivel numeric,
                 peso_disponivel numeric)
  LANGUAGE sql STABLE AS $$
  SELECT s.sequencial_produto, s.codigo_material, sum(s.quantidade_disponivel), sum(s.peso_disponivel)
    FROM varno_mat.saldo_comercial_disponivel s
   WHERE (coalesce(p_codigo_almoxarifado, 0) = 0 OR s.codigo_almoxarifado = p_codigo_almoxarifado::numeric)
     AND (p_codigo_material IS NULL OR s.codigo_material = p_codigo_material)
   GROUP BY s.sequencial_produto, s.codigo_material
$$;
COMMENT ON FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_comercial_disponivel(double precision, text, timestamp, timestamp)
  IS 'Rows (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, QUANTIDADE_DISPONIVEL, PESO_DISPONIVEL) of the commercial balance.';

-- Units of the product still free in the sales quota of the region and sector; a campaign's
-- own quota when the campaign has one, else the quota without campaign; 0 when none.
CREATE OR REPLACE FUNCTION varno_ven_pkg_disponibilidade_produto.estoque_disponivel_cota(
    p_codigo_empresa double precision, p_sequencial_produto double precision,
    p_sequencial_regiao_venda double precision, p_sequencial_setor_venda double precision,
    p_data timestamp, p_id_campanha_fifo double precision)
  RETURNS numeric LANGUAGE sql STABLE AS $$
  SELECT coalesce(
           (SELECT sum(c.quantidade) FROM varno_ven.cota_estoque_venda c
             WHERE c.codigo_empresa = p_codigo_empresa::numeric
               AND c.sequencial_produto = p_sequencial_produto::numeric
               AND (c.sequencial_regiao_venda IS NULL OR c.sequencial_regiao_venda = p_sequencial_regiao_venda::numeric)
               AND (c.sequencial_setor_venda IS NULL OR c.sequencial_setor_venda = p_sequencial_setor_venda::numeric)
               AND coalesce(c.id_campanha_fifo, 0) = coalesce(p_id_campanha_fifo, 0)::numeric), 0)
$$;

RESET ROLE;

-- The entry invoice may come from another file with other columns: what export references read.
ALTER TABLE varno_mat.nota_entrada
  ADD COLUMN IF NOT EXISTS sequencial_nota_entrada numeric(10),
  ADD COLUMN IF NOT EXISTS nota_entrada            numeric(10),
  ADD COLUMN IF NOT EXISTS especie                 varchar(10),
  ADD COLUMN IF NOT EXISTS serie                   varchar(5),
  ADD COLUMN IF NOT EXISTS data_entrada            oracle.date,
  ADD COLUMN IF NOT EXISTS codigo_fornecedor       numeric(10),
  ADD COLUMN IF NOT EXISTS id_nota_fiscal          numeric(10);
CREATE INDEX IF NOT EXISTS nota_entrada_sequencial_idx ON varno_mat.nota_entrada (sequencial_nota_entrada);

GRANT USAGE ON SCHEMA varno_mat_pkg_saldo_estoque, varno_ven_pkg_disponibilidade_produto TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_mat_pkg_saldo_estoque TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_disponibilidade_produto TO "VARNO_USER";
