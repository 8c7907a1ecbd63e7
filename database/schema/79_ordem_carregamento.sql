-- One loading position holds one order of a manifest. Two desks moving orders at once, or a
-- writer numbering without the manifest's lock, must never leave two orders of one manifest on
-- one position above 0: the truck is loaded in that order. Invoiced and cancelled orders keep
-- the position they had and hold none (the loading-order screens number only the orders still to
-- load). A swap or a renumbering passes through a shared position inside its transaction, so the
-- check is made at commit.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- Rows that already share a position are renumbered once, before the rule exists: each manifest
-- that has such a pair numbers its orders still to load 1, 2, 3... in their loading order (the
-- order number breaking ties); orders without a position stay at 0.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_constraint WHERE conname = 'pedido_posicao_carregamento_unica') THEN
    UPDATE varno_ven.pedido p
       SET ordem_carregamento = n.nova
      FROM (SELECT sequencial_pedido,
                   ROW_NUMBER() OVER (PARTITION BY sequencial_romaneio
                                      ORDER BY ordem_carregamento, numero_pedido, sequencial_pedido) nova
              FROM varno_ven.pedido
             WHERE sequencial_romaneio IN (SELECT sequencial_romaneio FROM varno_ven.pedido
                                            WHERE ordem_carregamento > 0
                                              AND COALESCE(situacao, 'A') NOT IN ('C', 'F')
                                            GROUP BY sequencial_romaneio, ordem_carregamento
                                           HAVING COUNT(*) > 1)
               AND ordem_carregamento > 0
               AND COALESCE(situacao, 'A') NOT IN ('C', 'F')) n
     WHERE p.sequencial_pedido = n.sequencial_pedido
       AND p.ordem_carregamento IS DISTINCT FROM n.nova;
    ALTER TABLE varno_ven.pedido
      ADD CONSTRAINT pedido_posicao_carregamento_unica
      EXCLUDE USING btree (sequencial_romaneio WITH =, ordem_carregamento WITH =)
      WHERE (sequencial_romaneio IS NOT NULL AND ordem_carregamento > 0
             AND COALESCE(situacao, 'A') NOT IN ('C', 'F'))
      DEFERRABLE INITIALLY DEFERRED;
  END IF;
END $$;
COMMENT ON CONSTRAINT pedido_posicao_carregamento_unica ON varno_ven.pedido IS
  'Two orders still to load of one manifest never share a loading position above 0 (checked at commit).';

RESET ROLE;
