-- What the store-chain distribution and the cuts of order items need: the cut, recovery and
-- discard columns of the item, the stock available for sale by product (the stock function
-- VARNO_MAT.PKG_SALDO_ESTOQUE.PPL_SALDO_DISPONIVEL, with and without the shipping date).
-- The replication mode the cut blocks switch is VARNO.PKG_RPL (10_varno.sql): a session setting.
-- Every object is created only when missing, so other files may bring the same ones.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_mat_pkg_saldo_estoque AUTHORIZATION "VARNO";

ALTER TABLE varno_ven.item_pedido
  ADD COLUMN IF NOT EXISTS quantidade_original  numeric(12,3),
  ADD COLUMN IF NOT EXISTS quantidade_corte     numeric(12,3),
  ADD COLUMN IF NOT EXISTS data_corte           oracle.date,
  ADD COLUMN IF NOT EXISTS usuario_corte        varchar(30),
  ADD COLUMN IF NOT EXISTS justificativa_corte  varchar(100),
  ADD COLUMN IF NOT EXISTS quantidade_resgatada numeric(12,3),
  ADD COLUMN IF NOT EXISTS data_descarte        oracle.date,
  ADD COLUMN IF NOT EXISTS usuario_descarte     varchar(30),
  ADD COLUMN IF NOT EXISTS peso_medio_estoque   numeric(12,4);

-- Stock available for sale today, per company and product (what production and stock hold
-- less what orders already took); the stock function reads it.
CREATE TABLE IF NOT EXISTS varno_mat.saldo_disponivel (
  codigo_empresa           numeric(10) NOT NULL,
  codigo_almoxarifado      numeric(10) NOT NULL DEFAULT 0,
  sequencial_produto       numeric(10) NOT NULL,
  codigo_material          varchar(20),
  qtde_disponivel_producao numeric(14,3) NOT NULL DEFAULT 0,
  peso_disponivel_producao numeric(14,3) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_empresa, codigo_almoxarifado, sequencial_produto)
);

-- The package's routines take goods off it (as the owner, see below).
GRANT SELECT, UPDATE ON varno_mat.saldo_disponivel TO "VARNO";

SET ROLE "VARNO";

-- Rows of the company's stock for the material (every material when NULL) on the date; the
-- store 0 means every store of the company. The shipping date of the five-argument form only
-- says for which day the stock is wanted: the stand-in keeps one figure per product.
CREATE OR REPLACE FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_disponivel(
    p_codigo_empresa double precision, p_codigo_almoxarifado double precision, p_codigo_material text,
    p_data timestamp)
  RETURNS TABLE (sequencial_produto numeric, codigo_material varchar, qtde_disponivel_producao numeric,
                 peso_disponivel_producao numeric)
  LANGUAGE sql STABLE AS $$
  SELECT s.sequencial_produto, s.codigo_material, sum(s.qtde_disponivel_producao), sum(s.peso_disponivel_producao)
    FROM varno_mat.saldo_disponivel s
   WHERE s.codigo_empresa = p_codigo_empresa::numeric
     AND (coalesce(p_codigo_almoxarifado, 0) = 0 OR s.codigo_almoxarifado = p_codigo_almoxarifado::numeric)
     AND (p_codigo_material IS NULL OR s.codigo_material = p_codigo_material)
   GROUP BY s.sequencial_produto, s.codigo_material
$$;
COMMENT ON FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_disponivel(double precision, double precision, text, timestamp)
  IS 'Rows (SEQUENCIAL_PRODUTO, CODIGO_MATERIAL, QTDE_DISPONIVEL_PRODUCAO, PESO_DISPONIVEL_PRODUCAO) of the stock available for sale.';

CREATE OR REPLACE FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_disponivel(
    p_codigo_empresa double precision, p_codigo_almoxarifado double precision, p_codigo_material text,
    p_data timestamp, p_data_embarque timestamp)
  RETURNS TABLE (sequencial_produto numeric, codigo_material varchar, qtde_disponivel_producao numeric,
                 peso_disponivel_producao numeric)
  LANGUAGE sql STABLE AS $$
  SELECT * FROM varno_mat_pkg_saldo_estoque.ppl_saldo_disponivel(p_codigo_empresa, p_codigo_almoxarifado,
                                                                 p_codigo_material, p_data)
$$;
COMMENT ON FUNCTION varno_mat_pkg_saldo_estoque.ppl_saldo_disponivel(double precision, double precision, text, timestamp, timestamp)
  IS 'The four-argument stock rows, asked for a shipping date.';

-- Holds the company's stock rows of a product until the caller's transaction ends, so whoever
-- reads the stock to take from it decides alone: a second taker waits and reads what is left.
CREATE OR REPLACE FUNCTION varno_mat_pkg_saldo_estoque.trava_saldo_disponivel(p_codigo_empresa double precision,
                                                                             p_sequencial_produto double precision)
  RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog
  AS $$
BEGIN
  PERFORM 1 FROM varno_mat.saldo_disponivel s
   WHERE s.codigo_empresa = p_codigo_empresa::numeric AND s.sequencial_produto = p_sequencial_produto::numeric
     FOR UPDATE;
END $$;
COMMENT ON FUNCTION varno_mat_pkg_saldo_estoque.trava_saldo_disponivel(double precision, double precision)
  IS 'Returns nothing; locks the company''s stock rows of the product until the transaction ends.';

-- Goods an order took: the units and kilograms come off the company's stock rows of the
-- product, store by store, none below 0.
CREATE OR REPLACE FUNCTION varno_mat_pkg_saldo_estoque.baixa_saldo_disponivel(p_codigo_empresa double precision,
    p_sequencial_produto double precision, p_quantidade double precision, p_peso double precision)
  RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog
  AS $$
DECLARE
  r record;
  v_quantidade numeric := greatest(coalesce(p_quantidade, 0), 0)::numeric;
  v_peso numeric := greatest(coalesce(p_peso, 0), 0)::numeric;
  v_q numeric;
  v_p numeric;
BEGIN
  FOR r IN SELECT s.codigo_almoxarifado, s.qtde_disponivel_producao, s.peso_disponivel_producao
             FROM varno_mat.saldo_disponivel s
            WHERE s.codigo_empresa = p_codigo_empresa::numeric AND s.sequencial_produto = p_sequencial_produto::numeric
            ORDER BY s.codigo_almoxarifado
              FOR UPDATE LOOP
    v_q := least(v_quantidade, greatest(r.qtde_disponivel_producao, 0));
    v_p := least(v_peso, greatest(r.peso_disponivel_producao, 0));
    UPDATE varno_mat.saldo_disponivel s
       SET qtde_disponivel_producao = s.qtde_disponivel_producao - v_q,
           peso_disponivel_producao = s.peso_disponivel_producao - v_p
     WHERE s.codigo_empresa = p_codigo_empresa::numeric AND s.codigo_almoxarifado = r.codigo_almoxarifado
       AND s.sequencial_produto = p_sequencial_produto::numeric;
    v_quantidade := v_quantidade - v_q;
    v_peso := v_peso - v_p;
  END LOOP;
END $$;
COMMENT ON FUNCTION varno_mat_pkg_saldo_estoque.baixa_saldo_disponivel(double precision, double precision,
    double precision, double precision)
  IS 'Returns nothing; takes the units and kilograms off the company''s stock available for sale of the product.';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_mat_pkg_saldo_estoque TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_mat_pkg_saldo_estoque TO "VARNO_USER";
GRANT SELECT ON varno_mat.saldo_disponivel TO "VARNO_USER";
