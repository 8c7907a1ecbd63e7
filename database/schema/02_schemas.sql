-- The original server's schemas (lower case here: VARNO_VEN.X is varno_ven.x) and one schema
-- per server package (VARNO_VEN.PKG_PEDIDO.F is varno_ven_pkg_pedido.f). Everything is owned by
-- VARNO; the application role VARNO_USER receives the rights (see 99_grants.sql).
-- varno_private holds what no login may touch directly: the rows behind the per-session work
-- views and the role password. varno_login holds the one function a login reaches on its own.
SET client_min_messages = warning;

DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY[
      'varno', 'varno_ven', 'varno_fin', 'varno_fis', 'varno_rh', 'varno_nfe', 'varno_pec',
      'varno_mat', 'varno_fro', 'varno_pcp', 'varno_private', 'varno_login',
      'varno_pkg_varno', 'varno_pkg_erro', 'varno_pkg_rpl',
      'varno_fis_pkg_inconsistencia_contabil', 'varno_ven_pkg_pedido'] LOOP
    EXECUTE format('CREATE SCHEMA IF NOT EXISTS %I AUTHORIZATION "VARNO"', s);
  END LOOP;
END $$;

REVOKE ALL ON SCHEMA varno_private FROM PUBLIC;
-- What a login may do before it enables the application role: enable it.
GRANT USAGE ON SCHEMA varno_login TO PUBLIC;

-- Objects that later files create (as VARNO or as the loading superuser) get the application
-- role's rights without each file granting them; 99_grants.sql grants once more at the end.
ALTER DEFAULT PRIVILEGES FOR ROLE "VARNO" GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO "VARNO_USER";
ALTER DEFAULT PRIVILEGES FOR ROLE "VARNO" GRANT USAGE, SELECT ON SEQUENCES TO "VARNO_USER";
ALTER DEFAULT PRIVILEGES FOR ROLE postgres GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO "VARNO_USER";
ALTER DEFAULT PRIVILEGES FOR ROLE postgres GRANT USAGE, SELECT ON SEQUENCES TO "VARNO_USER";
