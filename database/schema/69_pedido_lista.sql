-- Order list: the price releases of each item, counted by the list's item detail, and the
-- fiscal document model ("Modelo") shown for an order: its invoice's, else its category's.
SET client_min_messages = warning;
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS modelo_documento varchar(3);
ALTER TABLE varno_ven.categoria_pedido ADD COLUMN IF NOT EXISTS modelo_documento varchar(3);
SET ROLE "VARNO";

CREATE TABLE IF NOT EXISTS varno_ven.item_pedido_log (
  id_item_pedido_log     numeric(12) PRIMARY KEY,
  sequencial_item_pedido numeric(10) NOT NULL,
  usuario                varchar(30),
  data                   oracle.date
);
CREATE INDEX IF NOT EXISTS item_pedido_log_item ON varno_ven.item_pedido_log (sequencial_item_pedido);

RESET ROLE;

GRANT SELECT, INSERT ON varno_ven.item_pedido_log TO "VARNO_USER";
