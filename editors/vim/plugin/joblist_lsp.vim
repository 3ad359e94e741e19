" vim-lsp: job lists get `joblist lsp` when vim-lsp is installed (its User lsp_setup event).
" g:joblist_lsp_cmd replaces the command, a list: the program, then its arguments.
augroup joblist_lsp
  autocmd!
  autocmd User lsp_setup call lsp#register_server({
        \ 'name': 'joblist',
        \ 'cmd': {server_info -> get(g:, 'joblist_lsp_cmd', ['joblist', 'lsp'])},
        \ 'allowlist': ['joblist'],
        \ })
augroup END
