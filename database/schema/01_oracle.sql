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

-- Numbers as Oracle writes them in text (TO_CHAR(n), n || 'text'): no trailing zeros and no
-- zero before the decimal point, so 8/2 reads "4", 0.5 ".5" and -0.5 "-.5".
-- (Not STRICT, so that the planner inlines it: NULL gives NULL all the same.)
CREATE FUNCTION public.varno_number_text(n numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$
  SELECT CASE WHEN n > -1 AND n < 1 AND n <> 0
              THEN CASE WHEN n < 0 THEN '-' ELSE '' END || ltrim(trim_scale(abs(n))::text, '0')
              ELSE trim_scale(n)::text END $$;
COMMENT ON FUNCTION public.varno_number_text(numeric) IS 'Returns the number written as Oracle writes it (4, .5, -.5, 2.5).';
-- TO_CHAR(n) with no format: these come before orafce's on the search path.
CREATE FUNCTION public.to_char(n numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT public.varno_number_text(n) $$;
COMMENT ON FUNCTION public.to_char(numeric) IS 'Returns the number written as Oracle writes it without a format.';
CREATE FUNCTION public.to_char(n double precision) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT public.varno_number_text(n::numeric) $$;
COMMENT ON FUNCTION public.to_char(double precision) IS 'Returns the number written as Oracle writes it without a format.';
CREATE FUNCTION public.to_char(n real) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT public.varno_number_text(n::numeric) $$;
COMMENT ON FUNCTION public.to_char(real) IS 'Returns the number written as Oracle writes it without a format.';

-- An operand of || as text, Oracle's way (the translator writes each operand through it):
-- numbers as above, CHAR with its blanks, anything else in its own text form.
CREATE FUNCTION public.varno_text(v text) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v $$;
CREATE FUNCTION public.varno_text(v character) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT pg_catalog.concat(v) $$;
CREATE FUNCTION public.varno_text(v numeric) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.varno_number_text(v) $$;
CREATE FUNCTION public.varno_text(v double precision) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.varno_number_text(v::numeric) $$;
CREATE FUNCTION public.varno_text(v real) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT public.varno_number_text(v::numeric) $$;
CREATE FUNCTION public.varno_text(v bigint) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE FUNCTION public.varno_text(v integer) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE FUNCTION public.varno_text(v smallint) RETURNS text
  LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ SELECT v::text $$;
CREATE FUNCTION public.varno_text(v anyelement) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT v::text $$;
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['text', 'character', 'numeric', 'double precision', 'real', 'bigint', 'integer',
                           'smallint', 'anyelement'] LOOP
    EXECUTE format('COMMENT ON FUNCTION public.varno_text(%s) IS %L', t,
                   'Returns the value as text the way Oracle concatenates it.');
  END LOOP;
END $$;

-- GREATEST and LEAST as Oracle answers them: NULL when any argument is NULL (PostgreSQL's
-- skip NULLs).
CREATE FUNCTION public.varno_greatest(VARIADIC v anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT max(x) FROM unnest(v) x) END $$;
COMMENT ON FUNCTION public.varno_greatest(anycompatiblearray) IS 'Returns the greatest argument, NULL when any is NULL.';
CREATE FUNCTION public.varno_least(VARIADIC v anycompatiblearray) RETURNS anycompatible
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT CASE WHEN array_position(v, NULL) IS NULL THEN (SELECT min(x) FROM unnest(v) x) END $$;
COMMENT ON FUNCTION public.varno_least(anycompatiblearray) IS 'Returns the least argument, NULL when any is NULL.';

-- A number compared with a text: Oracle converts the text to a number ('010' equals 10) and
-- refuses a text that is no number with ORA-01722.
CREATE FUNCTION public.varno_invalid_number(t text) RETURNS numeric
  LANGUAGE plpgsql IMMUTABLE PARALLEL SAFE
  AS $$
BEGIN
  RAISE EXCEPTION USING ERRCODE = '22P02', MESSAGE = 'ORA-01722: invalid number',
    DETAIL = format('%s is not a number', quote_literal(left(t, 40)));
END $$;
COMMENT ON FUNCTION public.varno_invalid_number(text) IS 'Returns nothing: always raises ORA-01722 for the text.';
CREATE FUNCTION public.varno_text_number(t text) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
  AS $$
  SELECT CASE WHEN t ~ '^\s*[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?\s*$' THEN t::numeric
              WHEN t = '' THEN NULL
              ELSE public.varno_invalid_number(t) END $$;
COMMENT ON FUNCTION public.varno_text_number(text) IS 'Returns the text read as a number as Oracle reads it; ORA-01722 when it is none.';
DO $$
DECLARE
  o record;
BEGIN
  FOR o IN SELECT * FROM (VALUES ('=', 'eq', '=', '<>'), ('<>', 'ne', '<>', '='), ('<', 'lt', '>', '>='),
                                 ('<=', 'le', '>=', '>'), ('>', 'gt', '<', '<='), ('>=', 'ge', '<=', '<'))
                       v(sym, name, commutator, negator) LOOP
    EXECUTE format('CREATE FUNCTION public.varno_text_%1$s_number(a text, b numeric) RETURNS boolean
                      LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
                      AS %2$L', o.name, format('SELECT public.varno_text_number(a) %s b', o.sym));
    EXECUTE format('CREATE FUNCTION public.varno_number_%1$s_text(a numeric, b text) RETURNS boolean
                      LANGUAGE sql IMMUTABLE PARALLEL SAFE STRICT
                      AS %2$L', o.name, format('SELECT a %s public.varno_text_number(b)', o.sym));
    EXECUTE format('COMMENT ON FUNCTION public.varno_text_%1$s_number(text, numeric) IS %2$L', o.name,
                   'Returns the comparison of the text, read as a number, with the number.');
    EXECUTE format('COMMENT ON FUNCTION public.varno_number_%1$s_text(numeric, text) IS %2$L', o.name,
                   'Returns the comparison of the number with the text read as a number.');
    EXECUTE format('CREATE OPERATOR public.%1$s (LEFTARG = text, RIGHTARG = numeric, FUNCTION = public.varno_text_%2$s_number,
                      COMMUTATOR = OPERATOR(public.%3$s), NEGATOR = OPERATOR(public.%4$s))',
                   o.sym, o.name, o.commutator, o.negator);
    EXECUTE format('CREATE OPERATOR public.%1$s (LEFTARG = numeric, RIGHTARG = text, FUNCTION = public.varno_number_%2$s_text,
                      COMMUTATOR = OPERATOR(public.%3$s), NEGATOR = OPERATOR(public.%4$s))',
                   o.sym, o.name, o.commutator, o.negator);
  END LOOP;
END $$;

-- TRUNC of a text: Oracle reads the text as a number (ORA-01722 when it is none), so
-- TRUNC('12.7') is 12.
CREATE FUNCTION public.trunc(t text) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.trunc(public.varno_text_number(t)) $$;
COMMENT ON FUNCTION public.trunc(text) IS 'Returns the text read as a number, truncated to a whole number.';
CREATE FUNCTION public.trunc(t text, places integer) RETURNS numeric
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.trunc(public.varno_text_number(t), places) $$;
COMMENT ON FUNCTION public.trunc(text, integer) IS 'Returns the text read as a number, truncated to the places.';

-- LENGTH of a number: the length of the number written as Oracle writes it (LENGTH(12.50) is 4).
CREATE FUNCTION public.length(n numeric) RETURNS integer
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT pg_catalog.length(public.varno_number_text(n)) $$;
COMMENT ON FUNCTION public.length(numeric) IS 'Returns the length of the number written as Oracle writes it.';

-- A date as an operand of ||: written as TO_CHAR writes it without a format, in the session's
-- date format (orafce.nls_date_format, set by VARNO.SET_NLS_PARAMETERS), as Oracle does.
CREATE FUNCTION public.varno_text(v oracle.date) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT oracle.to_char(v::timestamp) $$;
CREATE FUNCTION public.varno_text(v timestamp) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT oracle.to_char(v) $$;
CREATE FUNCTION public.varno_text(v timestamptz) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT oracle.to_char(v::timestamp) $$;
CREATE FUNCTION public.varno_text(v pg_catalog.date) RETURNS text
  LANGUAGE sql STABLE PARALLEL SAFE AS $$ SELECT oracle.to_char(v::timestamp) $$;
DO $$
DECLARE
  t text;
BEGIN
  FOREACH t IN ARRAY ARRAY['oracle.date', 'timestamp', 'timestamptz', 'pg_catalog.date'] LOOP
    EXECUTE format('COMMENT ON FUNCTION public.varno_text(%s) IS %L', t,
                   'Returns the date as text the way Oracle concatenates it (the session''s date format).');
  END LOOP;
END $$;
