-- Schema VARNO: configuration, per-user preferences and company rights, registry cache,
-- and the small server routines the library calls directly.
SET client_min_messages = warning;
SET ROLE "VARNO";

-- The system-wide configuration: one row (RetornaConfiguracao reads the first).
CREATE TABLE varno.config_varno (
  id_config_varno              numeric(1) PRIMARY KEY DEFAULT 1 CHECK (id_config_varno = 1),
  forma_faturamento            varchar(1),
  filtro_preferencia_fat_carga numeric(1) DEFAULT 0,
  utiliza_tabela_preco         numeric(1) DEFAULT 0,
  calculo_faturamento          varchar(20),
  codigo_pais_empresa          numeric(5),
  moeda_estrangeira1           numeric(10),
  multi_tabela_app_pedido      numeric(1) DEFAULT 0,
  versao_estoque_comercial     numeric(3),
  ativa_log_auditoria          numeric(1) DEFAULT 0,
  utiliza_pedido_plataforma    varchar(1) DEFAULT '0',
  valor_unitario_tabela_preco  numeric(1) DEFAULT 0,
  utiliza_exportacao           numeric(1) DEFAULT 0
);

-- Check-box choices per user and form, as INI text.
CREATE SEQUENCE varno.sq_preferencia_usuario;
CREATE TABLE varno.preferencia_usuario (
  id_preferencia_usuario numeric(10) PRIMARY KEY,
  username               varchar(30) NOT NULL,
  form                   varchar(100) NOT NULL,
  preferencia            bytea,
  UNIQUE (username, form)
);

-- Tax-registry answers shared by all workstations for a day (DATA is the time of writing).
CREATE TABLE varno.cache_cadastro (
  cnpj varchar(20) NOT NULL,
  uf   varchar(2) NOT NULL,
  xml  varchar(4000),
  data oracle.date NOT NULL DEFAULT public.sysdate()
);
CREATE INDEX ON varno.cache_cadastro (cnpj, uf);

-- Which companies a login may work in, and its insert/update/delete denials in each.
CREATE TABLE varno.usuario_empresa (
  username       varchar(30) NOT NULL,
  codigo_empresa numeric(5) NOT NULL,
  no_insert      numeric(1) NOT NULL DEFAULT 0,
  no_update      numeric(1) NOT NULL DEFAULT 0,
  no_delete      numeric(1) NOT NULL DEFAULT 0,
  PRIMARY KEY (username, codigo_empresa)
);

CREATE VIEW varno.empresas_permitidas AS
  SELECT codigo_empresa FROM varno.usuario_empresa WHERE username = session_user;
COMMENT ON VIEW varno.empresas_permitidas IS 'Codes of the companies the session user may work in.';

CREATE FUNCTION varno.permissao_empresa(p_codigo_empresa double precision) RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT CASE WHEN EXISTS (SELECT 1 FROM varno.usuario_empresa u
                                 WHERE u.username = session_user
                                   AND u.codigo_empresa = p_codigo_empresa::numeric) THEN 1 ELSE 0 END::numeric $$;
COMMENT ON FUNCTION varno.permissao_empresa(double precision) IS 'Returns 1 when the session user may work in the company, else 0.';

CREATE FUNCTION varno.so_numero(p_texto text) RETURNS varchar
  LANGUAGE sql IMMUTABLE PARALLEL SAFE
  AS $$ SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')::varchar $$;
COMMENT ON FUNCTION varno.so_numero(text) IS 'Returns the digits of the text, in order (null when there are none).';

-- Language settings of the session: dates typed as dd/mm/yyyy are read day first; output stays
-- ISO so that the client reads dates the same way whatever the language.
CREATE FUNCTION varno.set_nls_parameters() RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  PERFORM set_config('datestyle', 'ISO, DMY', false);
  PERFORM set_config('orafce.nls_date_format', 'DD/MM/YYYY HH24:MI:SS', false);
END $$;
COMMENT ON FUNCTION varno.set_nls_parameters() IS 'Returns nothing: sets the session''s date input order (day first) and date format.';

-- User messages for server errors other than application errors (see varno_pkg_erro).
CREATE TABLE varno.mensagem_erro (
  codigo_erro varchar(9) PRIMARY KEY,   -- 'ORA-00001'
  mensagem    varchar(4000) NOT NULL
);
INSERT INTO varno.mensagem_erro VALUES
  ('ORA-00001', 'Registro já cadastrado!'),
  ('ORA-01400', 'Campo obrigatório não informado!'),
  ('ORA-02291', 'Registro relacionado não encontrado!'),
  ('ORA-02292', 'Registro possui dependentes e não pode ser excluído!'),
  ('ORA-00054', 'Registro em uso por outro usuário. Tente novamente.');

-- VARNO.PKG_VARNO: the session's current company and the user's denials in it.
-- The company lives in the session (setting varno.empresa), like the package variable it
-- stands in for; it follows SET semantics, so a rolled-back transaction undoes it.
CREATE FUNCTION varno_pkg_varno.set_empresa(p_empresa double precision) RETURNS void
  LANGUAGE plpgsql
  AS $$
BEGIN
  PERFORM set_config('varno.empresa', coalesce(p_empresa::numeric::text, ''), false);
END $$;
COMMENT ON FUNCTION varno_pkg_varno.set_empresa(double precision) IS 'Returns nothing: makes the company the session''s current company.';

CREATE FUNCTION varno_pkg_varno.get_empresa() RETURNS numeric
  LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  v text := current_setting('varno.empresa', true);
  e numeric;
BEGIN
  IF coalesce(v, '') <> '' THEN
    RETURN v::numeric;
  END IF;
  -- Not set in this session: the company of the user's employee row, if any.
  SELECT f.codigo_empresa INTO e FROM varno_rh.funcionario f WHERE f.username = session_user;
  RETURN e;
END $$;
COMMENT ON FUNCTION varno_pkg_varno.get_empresa() IS 'Returns the session''s current company (the employee row''s company until one is set; null without either).';

CREATE FUNCTION varno_pkg_varno.get_no_insert() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT u.no_insert FROM varno.usuario_empresa u
         WHERE u.username = session_user AND u.codigo_empresa = varno_pkg_varno.get_empresa() $$;
COMMENT ON FUNCTION varno_pkg_varno.get_no_insert() IS 'Returns 1 when the session user may not insert in the current company, 0 when he may, null without a rights row.';
CREATE FUNCTION varno_pkg_varno.get_no_update() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT u.no_update FROM varno.usuario_empresa u
         WHERE u.username = session_user AND u.codigo_empresa = varno_pkg_varno.get_empresa() $$;
COMMENT ON FUNCTION varno_pkg_varno.get_no_update() IS 'Returns 1 when the session user may not update in the current company, 0 when he may, null without a rights row.';
CREATE FUNCTION varno_pkg_varno.get_no_delete() RETURNS numeric
  LANGUAGE sql STABLE
  AS $$ SELECT u.no_delete FROM varno.usuario_empresa u
         WHERE u.username = session_user AND u.codigo_empresa = varno_pkg_varno.get_empresa() $$;
COMMENT ON FUNCTION varno_pkg_varno.get_no_delete() IS 'Returns 1 when the session user may not delete in the current company, 0 when he may, null without a rights row.';

-- VARNO.PKG_RPL: marks the session's writes as replication writes (triggers may skip their
-- checks while it is on).
CREATE FUNCTION varno_pkg_rpl.enable_replication_mode() RETURNS void
  LANGUAGE plpgsql AS $$ BEGIN PERFORM set_config('varno.replication_mode', '1', false); END $$;
COMMENT ON FUNCTION varno_pkg_rpl.enable_replication_mode() IS 'Returns nothing: switches the session''s replication mode on.';
CREATE FUNCTION varno_pkg_rpl.disable_replication_mode() RETURNS void
  LANGUAGE plpgsql AS $$ BEGIN PERFORM set_config('varno.replication_mode', '0', false); END $$;
COMMENT ON FUNCTION varno_pkg_rpl.disable_replication_mode() IS 'Returns nothing: switches the session''s replication mode off.';
CREATE FUNCTION varno_pkg_rpl.replication_mode() RETURNS numeric
  LANGUAGE sql STABLE AS $$ SELECT CASE WHEN current_setting('varno.replication_mode', true) = '1' THEN 1 ELSE 0 END::numeric $$;
COMMENT ON FUNCTION varno_pkg_rpl.replication_mode() IS 'Returns 1 while the session''s replication mode is on, else 0.';

-- VARNO.PKG_ERRO.MENSAGEM_ERRO: the user's text of a raw error message.
--   "ORA-20xxx: text" (an application error, possibly followed by the server's stack lines)
--   gives the text; a known ORA code gives its message from VARNO.MENSAGEM_ERRO; anything else
--   is returned as it came.
CREATE FUNCTION varno_pkg_erro.mensagem_erro(p_erro text) RETURNS varchar
  LANGUAGE plpgsql STABLE
  AS $$
DECLARE
  m text[];
  msg varchar;
BEGIN
  IF p_erro IS NULL OR btrim(p_erro) = '' THEN
    RETURN NULL;
  END IF;
  -- Application error: its text runs up to the next ORA- line or the end.
  m := regexp_match(p_erro, 'ORA-20[0-9]{3}: ?(.*)$');
  IF m IS NOT NULL THEN
    RETURN btrim(regexp_replace(m[1], '\s*ORA-[0-9]{5}:.*$', ''), E' \t\r\n');
  END IF;
  m := regexp_match(p_erro, '(ORA-[0-9]{5})');
  IF m IS NOT NULL THEN
    SELECT e.mensagem INTO msg FROM varno.mensagem_erro e WHERE e.codigo_erro = m[1];
    IF FOUND THEN
      RETURN msg;
    END IF;
  END IF;
  RETURN btrim(p_erro, E' \t\r\n');
END $$;
COMMENT ON FUNCTION varno_pkg_erro.mensagem_erro(text) IS 'Returns the message to show the user for a raw error text (null for an empty one).';

RESET ROLE;
