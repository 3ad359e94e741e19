" vim-lsp: job lists get `joblist lsp` when vim-lsp is installed (its User lsp_setup event).
" g:joblist_lsp_cmd replaces the command, a list: the program, then its arguments.
" The command is the one of this file's own install (<prefix>/share/vim/vimfiles/plugin/ or
" <prefix>/share/nvim/site/plugin/ beside <prefix>/bin/), which need not be on PATH, else
" `joblist` from PATH.
let s:prefix = matchstr(expand('<sfile>:p'),
      \ '\v^.*\ze[/\\]share[/\\](vim[/\\]vimfiles|nvim[/\\]site)[/\\]plugin[/\\]joblist_lsp\.vim$')
let s:command = !empty(s:prefix) && executable(s:prefix . '/bin/joblist')
      \ ? [s:prefix . '/bin/joblist', 'lsp'] : ['joblist', 'lsp']

augroup joblist_lsp
  autocmd!
  autocmd User lsp_setup call lsp#register_server({
        \ 'name': 'joblist',
        \ 'cmd': {server_info -> get(g:, 'joblist_lsp_cmd', s:command)},
        \ 'allowlist': ['joblist'],
        \ })
augroup END
