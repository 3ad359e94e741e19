" Job lists of the CNC panel: the joblist filetype.
autocmd BufNewFile,BufRead *.job,*.JOB setfiletype joblist
