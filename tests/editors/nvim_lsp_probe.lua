-- Run by check_nvim_lsp.py in headless Neovim on the job list it opened: waits for the server's
-- diagnostics, reads back what the ftplugin set up and the document's symbols, completes each case of $PROBE_CASES with
-- Ctrl-X Ctrl-O as a user does (and asks the server itself at the same place), and writes one
-- JSON object to $PROBE_OUT. Written for Neovim 0.7 and later.
local report = { cases = {} }
vim.o.showmode = false
local cases = vim.fn.json_decode(table.concat(vim.fn.readfile(vim.env.PROBE_CASES), '\n'))

local function clients()
  if vim.lsp.get_clients then
    return vim.lsp.get_clients({ bufnr = 0 })
  end
  return vim.tbl_values(vim.lsp.buf_get_clients(0))
end

local function finish()
  vim.fn.writefile({ vim.fn.json_encode(report) }, vim.env.PROBE_OUT)
  vim.cmd('qa!')
end

-- A failing step ends the run with its error rather than leave Neovim waiting.
local function guarded(step)
  return function(...)
    local ok, error = pcall(step, ...)
    if not ok then
      report.error = tostring(error)
      finish()
    end
  end
end

local run_case

local function set_up()
  report.diagnosed = vim.wait(20000, function()
    return #vim.diagnostic.get(0) > 0
  end, 50)
  report.filetype = vim.bo.filetype
  report.omnifunc = vim.bo.omnifunc
  report.tagfunc = vim.bo.tagfunc
  report.commands = {}
  for _, client in ipairs(clients()) do
    table.insert(report.commands, client.config.cmd)
  end
  report.diagnostics = {}
  for _, d in ipairs(vim.diagnostic.get(0)) do
    local lsp = d.user_data and d.user_data.lsp or {}
    local href = lsp.codeDescription and lsp.codeDescription.href or vim.NIL
    table.insert(report.diagnostics,
      { d.lnum + 1, d.col + 1, d.severity, d.code or lsp.code, d.message, href })
  end
  report.keys = {}
  for _, lhs in ipairs({ 'K', 'gd', '[d', ']d', 'gra' }) do
    local map = vim.fn.maparg(lhs, 'n', false, true)
    report.keys[lhs] = { buffer = map.buffer or 0, desc = map.desc or '' }
  end
  vim.api.nvim_win_set_cursor(0, { 1, 0 })
  pcall(vim.cmd, 'normal ]d')
  local cursor = vim.api.nvim_win_get_cursor(0)
  report.next_diagnostic = { cursor[1], cursor[2] + 1 }
end

-- The document's symbols as the user sees them after vim.lsp.buf.document_symbol(): Neovim 0.7
-- fills the quickfix list, later ones the location list. (0.7 has no inlay hints and no folding
-- ranges of a server.)
local function read_symbols()
  local window = vim.api.nvim_get_current_win()
  vim.fn.setloclist(window, {})
  vim.fn.setqflist({})
  vim.lsp.buf.document_symbol()
  local function listed()
    local items = vim.fn.getloclist(window)
    return #items > 0 and items or vim.fn.getqflist()
  end
  vim.wait(10000, function()
    return #listed() > 0
  end, 20)
  report.symbols = {}
  for _, item in ipairs(listed()) do
    table.insert(report.symbols, { item.lnum, item.text })
  end
  vim.cmd('lclose')
  vim.cmd('cclose')
  vim.api.nvim_set_current_win(window)
end

local function server_words()
  local client = clients()[1]
  local params = vim.lsp.util.make_position_params(0, client and client.offset_encoding)
  local words = {}
  local answers = vim.lsp.buf_request_sync(0, 'textDocument/completion', params, 10000) or {}
  for _, answer in pairs(answers) do
    for _, item in ipairs(vim.lsp.util.extract_completion_items(answer.result or {})) do
      local edit = item.textEdit and item.textEdit.newText
      table.insert(words, edit or item.insertText or item.label)
    end
  end
  return words
end

-- In Insert mode, before Ctrl-X Ctrl-O: what the server answers at the place typed (after it the
-- menu's first item stands there, and the server offers what begins with it).
local asked = {}
_G.JoblistProbeAsk = guarded(function(index)
  asked[index] = server_words()
end)

-- In Insert mode, after Ctrl-X Ctrl-O: the menu comes once the server has answered.
_G.JoblistProbeCollect = guarded(function(index)
  vim.wait(10000, function()
    return #vim.fn.complete_info({ 'items' }).items > 0
  end, 20)
  local words = {}
  for _, item in ipairs(vim.fn.complete_info({ 'items' }).items) do
    table.insert(words, item.word)
  end
  report.cases[index] = { menu = words, server = asked[index], mode = vim.fn.mode() }
  run_case(index + 1)
end)

run_case = function(index)
  if index > #cases then
    return finish()
  end
  local ask = '<Cmd>lua JoblistProbeAsk(' .. index .. ')<CR>'
  local collect = '<Cmd>lua JoblistProbeCollect(' .. index .. ')<CR>'
  local keys = '<Esc>' .. cases[index] .. ask .. '<C-x><C-o>' .. collect
  vim.api.nvim_feedkeys(vim.api.nvim_replace_termcodes(keys, true, false, true), 'n', false)
end

guarded(function()
  set_up()
  read_symbols()
  -- Keys that fail (no 'omnifunc') drop the rest of the typeahead: no case would end the run.
  vim.defer_fn(function()
    report.error = 'completion cases unfinished after 60 seconds: ' .. #report.cases .. ' done'
    finish()
  end, 60000)
  run_case(1)
end)()
