-- Neovim: a job list starts `joblist lsp` (or attaches to the one already running) with the
-- built-in LSP client. g:joblist_lsp_cmd replaces the command (a list: the program, then its
-- arguments), g:joblist_lsp_settings is sent as the server's initializationOptions
-- ({panel = ..., drive = ..., ncVariables = ...}); g:joblist_lsp = 0 turns it off.
if vim.g.joblist_lsp == 0 then
  return
end
local cmd = vim.g.joblist_lsp_cmd or { 'joblist', 'lsp' }
if vim.fn.executable(cmd[1]) ~= 1 then
  return
end
local config = {
  name = 'joblist',
  cmd = cmd,
  root_dir = vim.fn.expand('%:p:h'),
  init_options = vim.g.joblist_lsp_settings,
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
