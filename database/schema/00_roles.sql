-- Login roles carry upper-case names so that USER reads as on the original server.
-- Roles are cluster-wide: create once, but always reset the password to the setting.
CREATE EXTENSION IF NOT EXISTS orafce;

SELECT format('CREATE ROLE %I', r) FROM unnest(ARRAY['VARNO','VARNO_USER','ADMIN','VENDEDOR','SUPERVISOR']) r
 WHERE NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) \gexec

ALTER ROLE "VARNO" LOGIN PASSWORD :'pw_varno';
ALTER ROLE "VARNO_USER" NOLOGIN;
ALTER ROLE "ADMIN" LOGIN PASSWORD :'pw_admin';
ALTER ROLE "VENDEDOR" LOGIN PASSWORD :'pw_vendedor';
ALTER ROLE "SUPERVISOR" LOGIN PASSWORD :'pw_supervisor';
