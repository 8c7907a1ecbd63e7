-- Roles, extensions and session defaults of the cluster.
-- Login roles carry upper-case names so that USER reads as on the original server.
-- Roles and role settings are cluster-wide: create once, but always reset the password to the
-- setting, so that building another database in the same cluster changes nothing else.
SET client_min_messages = warning;
CREATE EXTENSION IF NOT EXISTS orafce;
CREATE EXTENSION IF NOT EXISTS pgcrypto;

SELECT format('CREATE ROLE %I', r) FROM unnest(ARRAY['VARNO','VARNO_USER','ADMIN','VENDEDOR','SUPERVISOR']) r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) \gexec

-- VARNO owns every object of the system; it may see all sessions so that it can purge the
-- work rows of sessions that are gone.
-- Login passwords arrive as SCRAM verifiers computed by database/role-verifiers: the statements
-- of the schema load (and a server log of them) never hold a password.
ALTER ROLE "VARNO" LOGIN PASSWORD :'pw_scram_varno';
GRANT pg_read_all_stats TO "VARNO";
-- The application role: it holds the rights on the system's objects. A login gets them only by
-- enabling it with its password (varno_login.enable_role), as on the original server: logins
-- are no members, so neither inheritance nor a plain SET ROLE reaches them. VARNO may grant the
-- role, which the enabling function does for the length of one statement.
ALTER ROLE "VARNO_USER" NOLOGIN;
ALTER ROLE "ADMIN" LOGIN PASSWORD :'pw_scram_admin';
ALTER ROLE "VENDEDOR" LOGIN PASSWORD :'pw_scram_vendedor';
ALTER ROLE "SUPERVISOR" LOGIN PASSWORD :'pw_scram_supervisor';
SELECT format('REVOKE "VARNO_USER" FROM %I', u.rolname)
  FROM pg_auth_members m JOIN pg_roles r ON r.oid = m.roleid JOIN pg_roles u ON u.oid = m.member
 WHERE r.rolname = 'VARNO_USER' AND u.rolname IN ('ADMIN', 'VENDEDOR', 'SUPERVISOR') \gexec
GRANT "VARNO_USER" TO "VARNO" WITH ADMIN OPTION;

-- Session defaults for every role of the cluster. ALTER DATABASE settings are not copied by
-- CREATE DATABASE ... TEMPLATE, so the test copies would lose them; role settings are not tied
-- to a database. "public" comes before "oracle" so that our own Oracle-like helpers (dual,
-- sysdate, date arithmetic) win over orafce's; "oracle" comes before "pg_catalog" so that
-- orafce's Oracle versions of substr, to_date, trunc, date... win over PostgreSQL's.
ALTER ROLE ALL SET search_path = "$user", public, oracle, pg_catalog;
ALTER ROLE ALL SET orafce.timezone = 'America/Sao_Paulo';
-- Bound values (the role password among them) never reach the server log, not even with
-- statement logging on.
ALTER ROLE ALL SET log_parameter_max_length = 0;
ALTER ROLE ALL SET log_parameter_max_length_on_error = 0;
