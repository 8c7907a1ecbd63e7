-- Work tables that belong to one database session, as the original server kept them:
-- VARNO.VARNO_SESSION (the host's connection parameters, password included),
-- VARNO.CLAUSULA_IN (key lists) and VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO.
-- Each is a view under the original name over a table in varno_private whose rows carry the
-- key of the session that wrote them; the view shows, updates and deletes only the rows of the
-- calling session, and an insert through it stamps them with that key. The key is the backend's
-- process id with its start time, read from the server, so that no session can claim another's.
-- Rows of sessions that are gone are purged by the first insert of each session.
SET client_min_messages = warning;
SET ROLE "VARNO";

CREATE FUNCTION varno_private.session_key() RETURNS text
  LANGUAGE sql STABLE PARALLEL RESTRICTED SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
  SELECT pg_backend_pid()::text || '@' || (extract(epoch FROM a.backend_start) * 1000000)::bigint::text
    FROM pg_stat_get_activity(pg_backend_pid()) a $$;
COMMENT ON FUNCTION varno_private.session_key() IS 'Returns the key of the calling database session (process id @ start time in microseconds).';
GRANT EXECUTE ON FUNCTION varno_private.session_key() TO PUBLIC;

CREATE TABLE varno_private.varno_session (
  sess    text NOT NULL DEFAULT varno_private.session_key(),
  name    varchar(200),
  c_value varchar(4000),
  n_value numeric
);
CREATE INDEX ON varno_private.varno_session (sess);

CREATE TABLE varno_private.clausula_in (
  sess     text NOT NULL DEFAULT varno_private.session_key(),
  chave    numeric(10) NOT NULL,
  numero   numeric,
  data     oracle.date,
  caracter varchar(4000)
);
CREATE INDEX ON varno_private.clausula_in (sess, chave);

CREATE TABLE varno_private.inconsistencia_contabilizacao (
  sess            text NOT NULL DEFAULT varno_private.session_key(),
  codigo_empresa  numeric(5),
  data            oracle.date,
  chave           varchar(100),
  especie         varchar(30),
  documento       varchar(60),
  descricao_erro  varchar(4000),
  usuario         varchar(30) DEFAULT session_user,
  data_registro   oracle.date DEFAULT public.sysdate(),
  id_nota         bigint  -- the note it came from (see registra_inconsistencia)
);
CREATE INDEX ON varno_private.inconsistencia_contabilizacao (sess);

-- Inconsistencies that the accounting stand-in noted and grava_inconsistencia has not yet
-- written into the list (see varno_fis_pkg_inconsistencia_contabil).
CREATE TABLE varno_private.inconsistencia_pendente (LIKE varno_private.inconsistencia_contabilizacao INCLUDING DEFAULTS);
CREATE INDEX ON varno_private.inconsistencia_pendente (sess);
CREATE UNIQUE INDEX ON varno_private.inconsistencia_pendente (id_nota);

CREATE FUNCTION varno_private.purge_dead_sessions() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
BEGIN
  IF current_setting('varno.purged_' || TG_TABLE_NAME, true) IS DISTINCT FROM 'yes' THEN
    PERFORM set_config('varno.purged_' || TG_TABLE_NAME, 'yes', false);
    -- A fresh look at the live sessions, taken after the rows to delete became visible.
    PERFORM pg_stat_clear_snapshot();
    EXECUTE format('DELETE FROM varno_private.%I t WHERE NOT EXISTS (
                      SELECT 1 FROM pg_stat_get_activity(NULL) a
                       WHERE a.backend_start IS NOT NULL
                         AND t.sess = a.pid::text || ''@'' || (extract(epoch FROM a.backend_start) * 1000000)::bigint::text)',
                   TG_TABLE_NAME);
  END IF;
  RETURN NULL;
END $$;
COMMENT ON FUNCTION varno_private.purge_dead_sessions() IS 'Trigger: returns nothing; deletes the rows of sessions that no longer exist (once per session).';

CREATE TRIGGER purge_dead_sessions AFTER INSERT ON varno_private.varno_session
  FOR EACH STATEMENT EXECUTE FUNCTION varno_private.purge_dead_sessions();
CREATE TRIGGER purge_dead_sessions AFTER INSERT ON varno_private.clausula_in
  FOR EACH STATEMENT EXECUTE FUNCTION varno_private.purge_dead_sessions();
CREATE TRIGGER purge_dead_sessions AFTER INSERT ON varno_private.inconsistencia_contabilizacao
  FOR EACH STATEMENT EXECUTE FUNCTION varno_private.purge_dead_sessions();
CREATE TRIGGER purge_dead_sessions AFTER INSERT ON varno_private.inconsistencia_pendente
  FOR EACH STATEMENT EXECUTE FUNCTION varno_private.purge_dead_sessions();

-- security_barrier: a caller's own function in a WHERE clause never sees another session's rows.
CREATE VIEW varno.varno_session WITH (security_barrier) AS
  SELECT name, c_value, n_value FROM varno_private.varno_session
   WHERE sess = (SELECT varno_private.session_key());
COMMENT ON VIEW varno.varno_session IS 'The host''s session rows (NAME, C_VALUE, N_VALUE) of the calling session only.';

CREATE VIEW varno.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter FROM varno_private.clausula_in
   WHERE sess = (SELECT varno_private.session_key());
COMMENT ON VIEW varno.clausula_in IS 'Key lists (CHAVE with NUMERO, DATA or CARACTER) of the calling session only.';

CREATE VIEW varno_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro, usuario, data_registro, id_nota
    FROM varno_private.inconsistencia_contabilizacao
   WHERE sess = (SELECT varno_private.session_key());
COMMENT ON VIEW varno_fis.inconsistencia_contabilizacao IS 'Accounting inconsistencies recorded for the calling session only.';

CREATE VIEW varno_fis.inconsistencia_contabil_pendente WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro, usuario, data_registro, id_nota
    FROM varno_private.inconsistencia_pendente
   WHERE sess = (SELECT varno_private.session_key());
COMMENT ON VIEW varno_fis.inconsistencia_contabil_pendente IS 'Inconsistencies noted by the accounting and not yet listed, calling session only.';

REVOKE ALL ON ALL TABLES IN SCHEMA varno_private FROM "VARNO_USER", PUBLIC;
RESET ROLE;
