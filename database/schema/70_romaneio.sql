-- Manifest list, day planning by delivery sector and re-invoicing manifests: the columns,
-- registers and routines these screens read that the sales file does not bring.
SET client_min_messages = warning;
CREATE SCHEMA IF NOT EXISTS varno_fin_pkg_cliente AUTHORIZATION "VARNO";
SET ROLE "VARNO";

-- Company parameters: transfer-category orders may go on planned manifests (0/1).
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS pedido_troca_romaneio numeric(1) DEFAULT 0;
-- Category operation ('T' transfer; null: the category is not a sale of goods).
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS operacao varchar(1);

-- Capacities of vehicles and carriers (kg and cubic metres).
ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS capacidade_carga numeric(12,3);
ALTER TABLE varno_fro.equipamento ADD COLUMN IF NOT EXISTS capacidade_m3 numeric(12,3);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS capacidade_carga numeric(12,3);
ALTER TABLE varno_ven.transportadora ADD COLUMN IF NOT EXISTS capacidade_m3 numeric(12,3);

-- Customer: delivery sector and delivery hours.
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS id_setor_entrega numeric(10);
ALTER TABLE varno_fin.cliente ADD COLUMN IF NOT EXISTS horario_entrega varchar(50);

-- Delivery places of a customer.
CREATE TABLE IF NOT EXISTS varno_fin.local_entrega (
  id_local_entrega numeric(10) PRIMARY KEY,
  codigo_cliente   numeric(10) NOT NULL,
  endereco         varchar(200),
  numero           varchar(20),
  bairro           varchar(100),
  cidade           varchar(100),
  cep              varchar(9)
);

-- Minimum order value per representative and collection species; species allowed per customer.
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca_repres (
  codigo_representante numeric(10) NOT NULL,
  id_especie_cobranca  numeric(10) NOT NULL,
  pedido_minimo        numeric(15,2) DEFAULT 0,
  PRIMARY KEY (codigo_representante, id_especie_cobranca)
);
CREATE TABLE IF NOT EXISTS varno_fin.especie_cobranca_cliente (
  codigo_cliente      numeric(10) NOT NULL,
  id_especie_cobranca numeric(10) NOT NULL,
  PRIMARY KEY (codigo_cliente, id_especie_cobranca)
);

-- Order: platform orders, shipping forecast, registry status, delivery place, freight modality.
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS pedido_plataforma numeric(1) DEFAULT 0;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS data_embarque oracle.date;
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS situacao_sintegra varchar(1);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS sequencial_local_entrega numeric(10);
ALTER TABLE varno_ven.pedido ADD COLUMN IF NOT EXISTS codigo_modalidade_frete numeric(1);


-- Items: sale unit, shipped quantities and weights, quantity to invoice, shipping mode.
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_peso numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_expedido numeric(12,3) DEFAULT 0;
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS quantidade_faturar numeric(12,3);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS peso_medio_estoque numeric(12,4);
ALTER TABLE varno_ven.item_pedido ADD COLUMN IF NOT EXISTS modo_embarque varchar(1);

-- Batch rows of shipped items.
CREATE TABLE IF NOT EXISTS varno_ven.item_pedido_lote (
  id_item_pedido_lote    numeric(10) PRIMARY KEY,
  sequencial_item_pedido numeric(10) NOT NULL,
  lote                   varchar(30),
  quantidade             numeric(12,3)
);

-- The manifest list looks deliveries up by order and by manifest.
CREATE INDEX IF NOT EXISTS controle_pedido_entregas_pedido ON varno_ven.controle_pedido_entregas (sequencial_pedido);
CREATE INDEX IF NOT EXISTS controle_pedido_entregas_romaneio ON varno_ven.controle_pedido_entregas (sequencial_romaneio);
CREATE INDEX IF NOT EXISTS controle_pedido_entregas_reentrega
  ON varno_ven.controle_pedido_entregas (sequencial_romaneio_reentrega);

-- Return bulletins and the re-invoicing link.
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_boletim_ocorrencia_dev;
CREATE TABLE IF NOT EXISTS varno_ven.boletim_ocorrencia_dev (
  id_boletim_ocorrencia_dev numeric(10) PRIMARY KEY,
  codigo_empresa            numeric(5),
  codigo_cliente            numeric(10),
  data                      oracle.date,
  refaturamento             numeric(1) DEFAULT 0,
  pendente_refaturamento    numeric(1) DEFAULT 0
);
CREATE SEQUENCE IF NOT EXISTS varno_ven.sq_boletim_pedido_refaturado;
CREATE TABLE IF NOT EXISTS varno_ven.boletim_pedido_refaturado (
  id_boletim_pedido_refaturado numeric(10) PRIMARY KEY,
  id_boletim_ocorrencia_dev    numeric(10) NOT NULL,
  sequencial_romaneio          numeric(10),
  sequencial_pedido            numeric(10)
);
CREATE INDEX IF NOT EXISTS boletim_pedido_refaturado_pedido ON varno_ven.boletim_pedido_refaturado (sequencial_pedido);

-- VARNO_FIN.PKG_CLIENTE.RETORNA_LOCAL_ENTREGA
CREATE OR REPLACE FUNCTION varno_fin_pkg_cliente.retorna_local_entrega(p_cliente double precision,
                                                                       p_local double precision)
  RETURNS varchar LANGUAGE sql STABLE AS $$
  SELECT COALESCE(
    (SELECT (l.endereco || ', ' || NVL(l.numero, 'S/N') || ' - ' || NVL(l.bairro, '') || ' - ' || NVL(l.cidade, ''))::varchar
       FROM varno_fin.local_entrega l WHERE l.id_local_entrega = p_local::numeric),
    (SELECT (c.endereco || ', ' || NVL(c.numero, 'S/N') || ' - ' || NVL(c.bairro, ''))::varchar
       FROM varno_fin.cliente c WHERE c.codigo_cliente = p_cliente::numeric)) $$;
COMMENT ON FUNCTION varno_fin_pkg_cliente.retorna_local_entrega(double precision, double precision) IS
  'Returns the delivery place as one line of text (the customer''s address without a place).';

-- VARNO_VEN.PKG_PEDIDO.ADIANTA_ORDEM_CARREGAMENTO / RETARDA_ORDEM_CARREGAMENTO: the order swaps
-- its loading order with the previous / next order of the manifest; nothing at either end.
-- Two desks moving orders of one manifest take turns on the manifest's row, and each reads both
-- orders only once it has the turn: the swap is made on the positions as they are then, never
-- on a neighbour another desk has just moved. Cancelled orders are not on the load.
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.move_ordem_carregamento(p_romaneio double precision,
                                                                        p_pedido double precision,
                                                                        p_adianta boolean)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_ordem numeric;
  v_outro numeric;
  v_outra_ordem numeric;
BEGIN
  PERFORM 1 FROM varno_ven.romaneio WHERE sequencial_romaneio = p_romaneio::numeric FOR UPDATE;
  SELECT NVL(ordem_carregamento, 0) INTO v_ordem FROM varno_ven.pedido
   WHERE sequencial_pedido = p_pedido::numeric AND sequencial_romaneio = p_romaneio::numeric
     AND NVL(situacao, 'A') <> 'C'
     FOR UPDATE;
  IF NOT FOUND THEN
    RETURN;
  END IF;
  IF p_adianta THEN
    SELECT sequencial_pedido, NVL(ordem_carregamento, 0) INTO v_outro, v_outra_ordem FROM varno_ven.pedido
     WHERE sequencial_romaneio = p_romaneio::numeric AND NVL(ordem_carregamento, 0) < v_ordem
       AND NVL(situacao, 'A') <> 'C'
     ORDER BY NVL(ordem_carregamento, 0) DESC, sequencial_pedido DESC LIMIT 1
       FOR UPDATE;
  ELSE
    SELECT sequencial_pedido, NVL(ordem_carregamento, 0) INTO v_outro, v_outra_ordem FROM varno_ven.pedido
     WHERE sequencial_romaneio = p_romaneio::numeric AND NVL(ordem_carregamento, 0) > v_ordem
       AND NVL(situacao, 'A') <> 'C'
     ORDER BY NVL(ordem_carregamento, 0), sequencial_pedido LIMIT 1
       FOR UPDATE;
  END IF;
  IF v_outro IS NULL THEN
    RETURN;
  END IF;
  UPDATE varno_ven.pedido SET ordem_carregamento = v_outra_ordem WHERE sequencial_pedido = p_pedido::numeric;
  UPDATE varno_ven.pedido SET ordem_carregamento = v_ordem WHERE sequencial_pedido = v_outro;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.move_ordem_carregamento(double precision, double precision, boolean) IS
  'Returns nothing; swaps the order''s loading order with its neighbour (helper of the two below).';

CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.adianta_ordem_carregamento(p_romaneio double precision,
                                                                           p_pedido double precision)
  RETURNS void LANGUAGE sql AS $$ SELECT varno_ven_pkg_pedido.move_ordem_carregamento(p_romaneio, p_pedido, true) $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.adianta_ordem_carregamento(double precision, double precision) IS
  'Returns nothing; the order is loaded one place earlier (swapped with the previous order).';
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.retarda_ordem_carregamento(p_romaneio double precision,
                                                                           p_pedido double precision)
  RETURNS void LANGUAGE sql AS $$ SELECT varno_ven_pkg_pedido.move_ordem_carregamento(p_romaneio, p_pedido, false) $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.retarda_ordem_carregamento(double precision, double precision) IS
  'Returns nothing; the order is loaded one place later (swapped with the next order).';

RESET ROLE;

GRANT USAGE ON SCHEMA varno_fin_pkg_cliente TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_fin_pkg_cliente TO "VARNO_USER";
GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA varno_ven_pkg_pedido TO "VARNO_USER";
GRANT SELECT, INSERT, UPDATE, DELETE ON varno_fin.local_entrega, varno_fin.especie_cobranca_repres,
  varno_fin.especie_cobranca_cliente, varno_fin.representante, varno_ven.produto, varno_ven.item_pedido_lote,
  varno_ven.boletim_ocorrencia_dev, varno_ven.boletim_pedido_refaturado TO "VARNO_USER";
GRANT USAGE, SELECT ON varno_ven.sq_boletim_ocorrencia_dev, varno_ven.sq_boletim_pedido_refaturado TO "VARNO_USER";
