-- Neovim: a job list starts `joblist lsp` (or attaches to the one already running) with the
-- built-in LSP client. Once attached, the buffer completes with Ctrl-X Ctrl-O ('omnifunc') and
-- goes to a definition with Ctrl-] ('tagfunc'), and maps K (hover), gd (definition), [d and ]d
-- (previous and next diagnostic) and gra (code action).
--
-- g:joblist_lsp = 0 turns it all off, g:joblist_lsp_keys = 0 the maps alone;
-- g:joblist_lsp_cmd replaces the command (a list: the program, then its arguments);
-- g:joblist_lsp_settings is sent as the server's initializationOptions
-- ({panel = ..., drive = ..., ncVariables = ...}).
--
-- Works with Neovim 0.7 and later: vim.lsp.start where there is one (0.8), else start_client
-- and buf_attach_client.
if vim.g.joblist_lsp == 0 or vim.b.joblist_lsp_set_up then
  return
end

-- The command: the one of this file's own install (<prefix>/share/nvim/site/ftplugin/ beside
-- <prefix>/bin/), which need not be on PATH, else `joblist` from PATH.
local function server_command()
  if vim.g.joblist_lsp_cmd then
    return vim.g.joblist_lsp_cmd
  end
  local here = debug.getinfo(1, 'S').source:gsub('^@', '')
  local prefix = here:match('^(.*)[/\\]share[/\\]nvim[/\\]site[/\\]ftplugin[/\\]joblist%.lua$')
  if prefix and vim.fn.executable(prefix .. '/bin/joblist') == 1 then
    return { prefix .. '/bin/joblist', 'lsp' }
  end
  return { 'joblist', 'lsp' }
end

local cmd = server_command()
if vim.fn.executable(cmd[1]) ~= 1 then
  return
end

local function jump(count)
  if vim.diagnostic.jump then
    vim.diagnostic.jump({ count = count, float = true })
  elseif count > 0 then
    vim.diagnostic.goto_next()
  else
    vim.diagnostic.goto_prev()
  end
end

local keys = {
  { 'K', vim.lsp.buf.hover, 'hover' },
  { 'gd', vim.lsp.buf.definition, 'go to definition' },
  { '[d', function() jump(-1) end, 'previous diagnostic' },
  { ']d', function() jump(1) end, 'next diagnostic' },
  { 'gra', vim.lsp.buf.code_action, 'code action' },
}

-- Set when the server has the buffer: before, the functions would ask no one. A value the user
-- gave stays.
local function on_attach(_, bufnr)
  if vim.bo[bufnr].omnifunc == '' then
    vim.bo[bufnr].omnifunc = 'v:lua.vim.lsp.omnifunc'
  end
  if vim.bo[bufnr].tagfunc == '' then
    vim.bo[bufnr].tagfunc = 'v:lua.vim.lsp.tagfunc'
  end
  if vim.g.joblist_lsp_keys == 0 then
    return
  end
  for _, key in ipairs(keys) do
    vim.keymap.set('n', key[1], key[2], { buffer = bufnr, desc = 'joblist lsp: ' .. key[3] })
  end
end

-- Another file type for the buffer takes back what this set; this file type again sets it anew.
vim.b.joblist_lsp_set_up = true
local undo = { 'setlocal omnifunc< tagfunc<', 'unlet! b:joblist_lsp_set_up' }
if vim.g.joblist_lsp_keys ~= 0 then
  for _, key in ipairs(keys) do
    table.insert(undo, 'silent! nunmap <buffer> ' .. key[1])
  end
end
undo = table.concat(undo, ' | ')
vim.b.undo_ftplugin = vim.b.undo_ftplugin and (vim.b.undo_ftplugin .. ' | ' .. undo) or undo

local config = {
  name = 'joblist',
  cmd = cmd,
  root_dir = vim.fn.expand('%:p:h'),
  init_options = vim.g.joblist_lsp_settings,
  on_attach = on_attach,
}
if vim.lsp.start then
  vim.lsp.start(config)
  return
end
-- Neovim before 0.8: one client for every job list.
local client = vim.g.joblist_lsp_client
if client == nil or vim.lsp.get_client_by_id(client) == nil then
  client = vim.lsp.start_client(config)
  vim.g.joblist_lsp_client = client
end
if client then
  vim.lsp.buf_attach_client(0, client)
end
