-- Taking an order off a manifest only from the manifest the caller saw it on: the screens pass
-- that manifest, so an order another user moved elsewhere meanwhile is never taken off there.
SET client_min_messages = warning;
SET ROLE "VARNO";

DROP FUNCTION IF EXISTS varno_ven_pkg_pedido.desfaz_atribui_romaneio(double precision);
CREATE OR REPLACE FUNCTION varno_ven_pkg_pedido.desfaz_atribui_romaneio(p_sequencial_pedido double precision,
                                                                        p_sequencial_romaneio double precision DEFAULT NULL)
  RETURNS void LANGUAGE plpgsql AS $$
DECLARE
  v_numero varchar;
  v_atual numeric;
BEGIN
  SELECT numero_pedido, sequencial_romaneio INTO v_numero, v_atual FROM varno_ven.pedido
   WHERE sequencial_pedido = p_sequencial_pedido::numeric FOR UPDATE;
  IF p_sequencial_romaneio IS NOT NULL AND v_atual IS DISTINCT FROM p_sequencial_romaneio::numeric THEN
    PERFORM public.raise_application_error(-20106,
      format('O Pedido %s não está mais no Romaneio %s. Atualize a lista e verifique!', v_numero,
             p_sequencial_romaneio::numeric));
  END IF;
  UPDATE varno_ven.pedido SET sequencial_romaneio = NULL, ordem_carregamento = 0
   WHERE sequencial_pedido = p_sequencial_pedido::numeric;
END $$;
COMMENT ON FUNCTION varno_ven_pkg_pedido.desfaz_atribui_romaneio(double precision, double precision) IS
  'Returns nothing; the order is on no manifest afterwards; ORA-20106 when it is no longer on the given manifest.';

RESET ROLE;

GRANT EXECUTE ON FUNCTION varno_ven_pkg_pedido.desfaz_atribui_romaneio(double precision, double precision)
  TO "VARNO_USER";
