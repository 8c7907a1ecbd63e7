-- Transshipment manifests: the carrier's freight methods per company (a transshipment child
-- needs one for its carrier) and the server refusing to delete a manifest its orders still
-- point to.
SET client_min_messages = warning;

CREATE TABLE IF NOT EXISTS varno_ven.transportadora_frete_venda (
  sequencial_transportadora numeric(10) NOT NULL,
  codigo_empresa            numeric(5) NOT NULL,
  id_calculo_frete          numeric(10),
  id_calculo_transbordo     numeric(10),
  PRIMARY KEY (sequencial_transportadora, codigo_empresa)
);
ALTER TABLE varno_ven.transportadora_frete_venda ADD COLUMN IF NOT EXISTS id_calculo_transbordo numeric(10);

-- Orders keep their manifest: a manifest row with orders on it cannot be deleted (nor its key
-- changed). Written as a trigger on the manifest side so that orders of other screens and
-- older rows pointing to manifests this database never held stay loadable.
CREATE OR REPLACE FUNCTION varno_ven.romaneio_restringe_pedido() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
  IF TG_OP = 'UPDATE' AND NEW.sequencial_romaneio = OLD.sequencial_romaneio THEN
    RETURN NEW;
  END IF;
  IF EXISTS (SELECT 1 FROM varno_ven.pedido p WHERE p.sequencial_romaneio = OLD.sequencial_romaneio) THEN
    RAISE EXCEPTION 'ORA-02292: integrity constraint (VARNO_VEN.FK_PEDIDO_ROMANEIO) violated - child record found'
      USING ERRCODE = 'foreign_key_violation';
  END IF;
  RETURN CASE WHEN TG_OP = 'DELETE' THEN OLD ELSE NEW END;
END $$;
DROP TRIGGER IF EXISTS fk_pedido_romaneio ON varno_ven.romaneio;
CREATE CONSTRAINT TRIGGER fk_pedido_romaneio AFTER DELETE OR UPDATE OF sequencial_romaneio ON varno_ven.romaneio
  FOR EACH ROW EXECUTE FUNCTION varno_ven.romaneio_restringe_pedido();
CREATE INDEX IF NOT EXISTS pedido_sequencial_romaneio ON varno_ven.pedido (sequencial_romaneio);

-- The invoice's species, shown when invoices are moved between a manifest and its child.
ALTER TABLE varno_mat.nota_saida ADD COLUMN IF NOT EXISTS especie varchar(10);
