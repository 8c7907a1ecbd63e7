-- What the order-entry manifest screens read beyond the manifest list: the cost object of an
-- order category, the delivery-order switch, the user's rights on routed manifests, the
-- orders' router integration rows and the manifest items.
SET client_min_messages = warning;

ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS codigo_objeto_custo numeric(10);
ALTER TABLE varno_ven.parametros ADD COLUMN IF NOT EXISTS utiliza_ordem_entrega numeric(1);
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS permite_alterar_rom_integrado numeric(1) DEFAULT 0;
ALTER TABLE varno_rh.funcionario ADD COLUMN IF NOT EXISTS permite_gerar_rom_tela_pedido numeric(1) DEFAULT 0;

-- One row per order sent to an outside router; SITUACAO_INTEGRACAO 'P' pending, 'E' sent, 'R' routed.
CREATE TABLE IF NOT EXISTS varno_ven.pedido_integracao (
  id_pedido_integracao numeric(10) PRIMARY KEY,
  sequencial_pedido    numeric(10) NOT NULL,
  situacao_integracao  varchar(1)
);
CREATE INDEX IF NOT EXISTS pedido_integracao_pedido ON varno_ven.pedido_integracao (sequencial_pedido);

CREATE TABLE IF NOT EXISTS varno_ven.item_romaneio (
  id_item_romaneio    numeric(10) PRIMARY KEY,
  sequencial_romaneio numeric(10) NOT NULL,
  codigo_produto      varchar(30),
  quantidade          numeric(15,4)
);
CREATE INDEX IF NOT EXISTS item_romaneio_romaneio ON varno_ven.item_romaneio (sequencial_romaneio);

GRANT SELECT, INSERT, UPDATE, DELETE ON varno_ven.pedido_integracao, varno_ven.item_romaneio TO "VARNO_USER";
