-- "SET ROLE VARNO_USER IDENTIFIED BY <password>" arrives here as
--   SELECT varno_login.enable_role('VARNO_USER', $1)   (the password a bound value)
-- The password of a password-protected role is kept only as a bcrypt hash, in a table no login
-- can read. PostgreSQL 15 has no password-protected roles and refuses SET ROLE inside a
-- SECURITY DEFINER function, so enabling takes one statement in three steps: a checked
-- helper grants the role to the login, the caller's own function sets it, a second helper
-- revokes the grant. The grant never outlives its transaction: a check made when the
-- transaction ends takes back any membership still standing, so a login never stays a member
-- and a plain SET ROLE stays refused in every later transaction and session.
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

-- Grants made for enabling (member, role), one row per grant, until the transaction that made
-- it ends.
CREATE TABLE varno_private.role_grant (
  member    text NOT NULL,
  role_name text NOT NULL
);
REVOKE ALL ON varno_private.role_grant FROM PUBLIC, "VARNO_USER";

-- A membership the login holds as a plain member. The owner's own membership carries the admin
-- option (it grants the role to others) and is never taken back here.
CREATE FUNCTION varno_private.is_plain_member(p_member text, p_role text) RETURNS boolean
  LANGUAGE sql STABLE
  SET search_path = pg_catalog
  AS $$
  SELECT EXISTS (SELECT 1 FROM pg_auth_members m
                   JOIN pg_roles r ON r.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member
                  WHERE r.rolname = p_role AND u.rolname = p_member AND NOT m.admin_option)
$$;

CREATE FUNCTION varno_private.is_member(p_member text, p_role text) RETURNS boolean
  LANGUAGE sql STABLE
  SET search_path = pg_catalog
  AS $$
  SELECT EXISTS (SELECT 1 FROM pg_auth_members m
                   JOIN pg_roles r ON r.oid = m.roleid
                   JOIN pg_roles u ON u.oid = m.member
                  WHERE r.rolname = p_role AND u.rolname = p_member)
$$;

-- Runs for each grant when the transaction that made it ends (COMMIT or PREPARE TRANSACTION), or
-- earlier when the session forces its deferred checks with SET CONSTRAINTS ... IMMEDIATE: a
-- login still a member then loses the membership, so that no grant ever outlives its transaction.
CREATE FUNCTION varno_private.role_grant_ended() RETURNS trigger
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
BEGIN
  IF varno_private.is_plain_member(NEW.member, NEW.role_name) THEN
    EXECUTE format('REVOKE %I FROM %I', NEW.role_name, NEW.member);
  END IF;
  DELETE FROM varno_private.role_grant WHERE member = NEW.member AND role_name = NEW.role_name;
  RETURN NULL;
END $$;
REVOKE ALL ON FUNCTION varno_private.role_grant_ended() FROM PUBLIC;
CREATE CONSTRAINT TRIGGER role_grant_ended AFTER INSERT ON varno_private.role_grant
  DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION varno_private.role_grant_ended();

-- Returns false for a wrong password; true after granting the role to the session's login
-- until the transaction ends (see role_grant_ended). ORA-01919 for an unknown role.
CREATE FUNCTION varno_login.grant_checked(p_role text, p_password text) RETURNS boolean
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
BEGIN
  IF NOT varno.check_role_password(p_role, p_password) THEN
    RETURN false;
  END IF;
  PERFORM pg_advisory_xact_lock(hashtext('varno_login.grant'), hashtext(session_user));
  -- The guard row goes in first and its check must still lie ahead when the grant is made:
  -- whatever the session set (SET CONSTRAINTS ALL IMMEDIATE would run the check now, before
  -- there is a grant to take back), this guard is checked when the transaction ends.
  SET CONSTRAINTS varno_private.role_grant_ended DEFERRED;
  INSERT INTO varno_private.role_grant (member, role_name) VALUES (session_user, p_role);
  IF NOT varno_private.is_member(session_user, p_role) THEN
    EXECUTE format('GRANT %I TO %I', p_role, session_user);
  END IF;
  RETURN true;
END $$;
COMMENT ON FUNCTION varno_login.grant_checked(text, text) IS 'Returns whether the password is the role''s; when it is, grants the role to the session''s login until revoke_granted or the end of the transaction.';
REVOKE ALL ON FUNCTION varno_login.grant_checked(text, text) FROM PUBLIC;

-- Returns nothing: takes back the login's membership once it has set the role.
CREATE FUNCTION varno_login.revoke_granted(p_role text) RETURNS void
  LANGUAGE plpgsql SECURITY DEFINER
  SET search_path = pg_catalog
  AS $$
BEGIN
  IF EXISTS (SELECT 1 FROM varno_private.role_grant WHERE member = session_user AND role_name = p_role)
     AND varno_private.is_plain_member(session_user, p_role) THEN
    EXECUTE format('REVOKE %I FROM %I', p_role, session_user);
  END IF;
END $$;
COMMENT ON FUNCTION varno_login.revoke_granted(text) IS 'Returns nothing: revokes the login''s plain membership of the role once grant_checked granted it in this transaction.';
REVOKE ALL ON FUNCTION varno_login.revoke_granted(text) FROM PUBLIC;

CREATE FUNCTION varno_login.enable_role(p_role text, p_password text) RETURNS void
  LANGUAGE plpgsql
  SET search_path = pg_catalog
  AS $$
DECLARE
  r text := upper(btrim(p_role));
BEGIN
  IF NOT varno_login.grant_checked(r, p_password) THEN
    RAISE EXCEPTION USING ERRCODE = '28P01', MESSAGE = format('ORA-01979: missing or invalid password for role ''%s''', r);
  END IF;
  BEGIN
    PERFORM set_config('role', r, false);
  EXCEPTION WHEN insufficient_privilege OR invalid_parameter_value THEN
    RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = format('ORA-01924: role ''%s'' not granted or not enabled', r);
  END;
  PERFORM varno_login.revoke_granted(r);
END $$;
COMMENT ON FUNCTION varno_login.enable_role(text, text) IS 'Returns nothing: checks the role password (ORA-01979 when wrong) and sets the session''s role.';
REVOKE ALL ON FUNCTION varno_login.enable_role(text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION varno_login.enable_role(text, text) TO PUBLIC;
RESET ROLE;

-- Only enable_role calls the helpers (it runs as the login, so the login needs them too).
GRANT EXECUTE ON FUNCTION varno_login.grant_checked(text, text), varno_login.revoke_granted(text) TO PUBLIC;

-- The hash of the VARNO_PW_VARNO_USER setting, made by database/role-verifiers before the load:
-- the password itself is never part of a statement.
INSERT INTO varno_private.role_password (role_name, password_hash)
VALUES ('VARNO_USER', :'pw_bcrypt_varno_user');
