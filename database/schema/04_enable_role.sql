-- "SET ROLE VARNO_USER IDENTIFIED BY <password>" arrives here as
--   SELECT varno.enable_role('VARNO_USER', '<password>')
-- The password of a password-protected role is kept only as a bcrypt hash, in a table no login
-- can read; a SECURITY DEFINER helper compares it. The role itself is set by the caller's own
-- function (PostgreSQL refuses SET ROLE inside a SECURITY DEFINER function).
SET client_min_messages = warning;
SET ROLE "VARNO";

CREATE TABLE varno_private.role_password (
  role_name     text PRIMARY KEY,
  password_hash text NOT NULL
);
REVOKE ALL ON varno_private.role_password FROM PUBLIC, "VARNO_USER";

CREATE FUNCTION varno.check_role_password(p_role text, p_password text) RETURNS boolean
  LANGUAGE plpgsql STABLE SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
DECLARE
  h text;
BEGIN
  SELECT password_hash INTO h FROM varno_private.role_password WHERE role_name = p_role;
  IF NOT FOUND THEN
    RAISE EXCEPTION USING ERRCODE = '42704', MESSAGE = format('ORA-01919: role ''%s'' does not exist', p_role);
  END IF;
  RETURN p_password IS NOT NULL AND public.crypt(p_password, h) = h;
END $$;
COMMENT ON FUNCTION varno.check_role_password(text, text) IS 'Returns true when the password is the role''s; raises ORA-01919 for a role without a password.';
REVOKE ALL ON FUNCTION varno.check_role_password(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION varno.check_role_password(text, text) TO "VARNO_USER";

CREATE FUNCTION varno.enable_role(p_role text, p_password text) RETURNS void
  LANGUAGE plpgsql
  AS $$
DECLARE
  r text := upper(btrim(p_role));
BEGIN
  IF NOT varno.check_role_password(r, p_password) THEN
    RAISE EXCEPTION USING ERRCODE = '28P01', MESSAGE = format('ORA-01979: missing or invalid password for role ''%s''', r);
  END IF;
  BEGIN
    PERFORM set_config('role', r, false);
  EXCEPTION WHEN insufficient_privilege OR invalid_parameter_value THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = format('ORA-01924: role ''%s'' not granted or not enabled', r);
  END;
END $$;
COMMENT ON FUNCTION varno.enable_role(text, text) IS 'Returns nothing: checks the role password (ORA-01979 when wrong) and sets the session''s role.';
REVOKE ALL ON FUNCTION varno.enable_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION varno.enable_role(text, text) TO "VARNO_USER";
RESET ROLE;

-- The password comes from the VARNO_PW_VARNO_USER setting.
INSERT INTO varno_private.role_password (role_name, password_hash)
VALUES ('VARNO_USER', crypt(:'pw_varno_user', gen_salt('bf', 8)));
