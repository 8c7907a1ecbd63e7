-- Oracle behaviours that orafce leaves out, kept in "public" so that they come before
-- orafce's "oracle" schema on the search path (see 00_roles.sql).

-- DUAL that also takes "UPDATE DUAL SET DUMMY = DUMMY" (the browse forms refresh a row with
-- that harmless statement). The update touches nothing and locks nothing, so two sessions
-- never wait on each other.
CREATE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;
COMMENT ON VIEW public.dual IS 'One row, one column DUMMY = X; updates are accepted and ignored.';
CREATE FUNCTION public.dual_ignore_update() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
  RETURN OLD;  -- the row stays as it is; the update counts one row, as on the original
END $$;
COMMENT ON FUNCTION public.dual_ignore_update() IS 'Trigger: returns the old row, so an update of DUAL changes nothing.';
CREATE TRIGGER dual_ignore_update INSTEAD OF UPDATE ON public.dual
  FOR EACH ROW EXECUTE FUNCTION public.dual_ignore_update();
GRANT SELECT, UPDATE ON public.dual TO PUBLIC;

-- SYSDATE: the local date and time of the statement (not of the transaction start, as
-- orafce's sysdate is), whole seconds.
CREATE FUNCTION public.sysdate() RETURNS oracle.date
  LANGUAGE sql STABLE PARALLEL SAFE
  AS $$ SELECT date_trunc('second', statement_timestamp())::timestamp::oracle.date $$;
COMMENT ON FUNCTION public.sysdate() IS 'Returns the statement''s local date and time (whole seconds) as oracle.date.';

-- date +/- number of days. orafce's versions return plain timestamp, on which a second
-- "- 1" fails; these keep the Oracle date type so that expressions chain.
CREATE FUNCTION public.varno_date_plus_days(d timestamp, n double precision) RETURNS oracle.date
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT (d + make_interval(secs => n * 86400))::oracle.date $$;
COMMENT ON FUNCTION public.varno_date_plus_days(timestamp, double precision) IS 'Returns the date moved by n days (fractions are hours, minutes, seconds).';
CREATE FUNCTION public.varno_date_minus_days(d timestamp, n double precision) RETURNS oracle.date
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT (d - make_interval(secs => n * 86400))::oracle.date $$;
COMMENT ON FUNCTION public.varno_date_minus_days(timestamp, double precision) IS 'Returns the date moved back by n days.';

DO $$
DECLARE
  lt text; nt text;
BEGIN
  FOREACH lt IN ARRAY ARRAY['oracle.date', 'timestamp'] LOOP
    FOREACH nt IN ARRAY ARRAY['integer', 'bigint', 'numeric', 'double precision'] LOOP
      EXECUTE format('CREATE FUNCTION public.varno_date_plus(%1$s, %2$s) RETURNS oracle.date
                        LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
                        AS %3$L', lt, nt, 'SELECT public.varno_date_plus_days($1, $2::double precision)');
      EXECUTE format('CREATE FUNCTION public.varno_date_minus(%1$s, %2$s) RETURNS oracle.date
                        LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
                        AS %3$L', lt, nt, 'SELECT public.varno_date_minus_days($1, $2::double precision)');
      EXECUTE format('COMMENT ON FUNCTION public.varno_date_plus(%1$s, %2$s) IS %3$L', lt, nt,
                     'Returns the date moved by the number of days, as oracle.date.');
      EXECUTE format('COMMENT ON FUNCTION public.varno_date_minus(%1$s, %2$s) IS %3$L', lt, nt,
                     'Returns the date moved back by the number of days, as oracle.date.');
      EXECUTE format('CREATE OPERATOR public.+ (LEFTARG = %1$s, RIGHTARG = %2$s, FUNCTION = public.varno_date_plus)', lt, nt);
      -- number + date, as Oracle also takes it
      EXECUTE format('CREATE FUNCTION public.varno_days_plus_date(%2$s, %1$s) RETURNS oracle.date
                        LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
                        AS %3$L', lt, nt, 'SELECT public.varno_date_plus_days($2, $1::double precision)');
      EXECUTE format('COMMENT ON FUNCTION public.varno_days_plus_date(%2$s, %1$s) IS %3$L', lt, nt,
                     'Returns the date moved by the number of days, as oracle.date.');
      EXECUTE format('CREATE OPERATOR public.+ (LEFTARG = %2$s, RIGHTARG = %1$s, FUNCTION = public.varno_days_plus_date)', lt, nt);
      EXECUTE format('CREATE OPERATOR public.- (LEFTARG = %1$s, RIGHTARG = %2$s, FUNCTION = public.varno_date_minus)', lt, nt);
    END LOOP;
  END LOOP;
END $$;

-- TRUNC of a date keeps the Oracle date type (orafce's gives plain timestamp). Same signatures
-- as orafce's, so these win by the search path also when the format is an untyped literal.
CREATE FUNCTION public.trunc(d timestamp) RETURNS oracle.date
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT date_trunc('day', d)::oracle.date $$;
COMMENT ON FUNCTION public.trunc(timestamp) IS 'Returns the date at midnight.';
CREATE FUNCTION public.trunc(d timestamp, fmt text) RETURNS oracle.date
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT oracle.trunc(d, fmt)::oracle.date $$;
COMMENT ON FUNCTION public.trunc(timestamp, text) IS 'Returns the date truncated to the Oracle format unit (DD, MM, YYYY...).';

-- date - date in days, exact (orafce's result is rounded to microdays).
CREATE FUNCTION public.varno_date_diff(a oracle.date, b oracle.date) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$ SELECT trim_scale(extract(epoch FROM (a::timestamp - b::timestamp)) / 86400) $$;
COMMENT ON FUNCTION public.varno_date_diff(oracle.date, oracle.date) IS 'Returns a - b in days (fractions for the time).';
CREATE OPERATOR public.- (LEFTARG = oracle.date, RIGHTARG = oracle.date, FUNCTION = public.varno_date_diff);

-- RAISE_APPLICATION_ERROR: the error arrives with SQLSTATE P0001 and the message
-- "ORA-2xxxx: text", the raw text the system's error dialog expects.
CREATE FUNCTION public.raise_application_error(code integer, message text) RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  IF code IS NULL OR code NOT BETWEEN -20999 AND -20000 THEN
    RAISE EXCEPTION USING ERRCODE = 'P0001',
      MESSAGE = format('ORA-21000: error number argument to raise_application_error of %s is out of range', code);
  END IF;
  RAISE EXCEPTION USING ERRCODE = 'P0001', MESSAGE = format('ORA-%s: %s', -code, message);
END $$;
COMMENT ON FUNCTION public.raise_application_error(integer, text) IS 'Returns nothing: always raises P0001 "ORA-<-code>: message".';

-- SYS_CONTEXT('USERENV', ...) for the keys the system reads.
CREATE FUNCTION public.sys_context(namespace text, parameter text) RETURNS varchar
  LANGUAGE sql STABLE
  AS $$
  SELECT CASE WHEN upper(namespace) <> 'USERENV' THEN NULL
         ELSE CASE upper(parameter)
           WHEN 'SERVER_HOST' THEN coalesce(host(inet_server_addr()), 'localhost')
           WHEN 'HOST' THEN coalesce(host(inet_client_addr()), 'localhost')
           WHEN 'IP_ADDRESS' THEN host(inet_client_addr())
           WHEN 'DB_NAME' THEN current_database()::text
           WHEN 'INSTANCE_NAME' THEN current_database()::text
           WHEN 'OS_USER' THEN coalesce(nullif(current_setting('application_name'), ''), session_user::text)
           WHEN 'SESSION_USER' THEN session_user::text
           WHEN 'CURRENT_USER' THEN current_user::text
           WHEN 'CURRENT_SCHEMA' THEN upper(current_schema()::text)
           WHEN 'SESSIONID' THEN pg_backend_pid()::text
           WHEN 'LANGUAGE' THEN 'BRAZILIAN PORTUGUESE_BRAZIL.WE8MSWIN1252'
           ELSE NULL END
         END::varchar $$;
COMMENT ON FUNCTION public.sys_context(text, text) IS 'Returns the USERENV value the original server gives for the key (null for others).';
