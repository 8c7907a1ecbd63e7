-- Rights of the application role on everything the earlier files created (also the files of
-- other parts of the system). varno_private stays closed: its rows are reached only through
-- the per-session views and the SECURITY DEFINER helpers.
SET client_min_messages = warning;
DO $$
DECLARE
  s text;
BEGIN
  FOR s IN SELECT nspname FROM pg_namespace
            WHERE nspname LIKE 'varno%' AND nspname <> 'varno_private' ORDER BY 1 LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO "VARNO_USER"', s);
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO "VARNO_USER"', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO "VARNO_USER"', s);
  END LOOP;
END $$;
REVOKE ALL ON ALL TABLES IN SCHEMA varno_private FROM "VARNO_USER", PUBLIC;
