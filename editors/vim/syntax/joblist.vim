" Vim syntax file for job lists of the CNC panel (filetype joblist).
" A line is: a command word (LOAD, COPY, SELECT, any case), a program argument (with "*" as its
" only wildcard), a channel argument (CG=set, CH=channel, NC=name, "*"), for SELECT an extra
" argument (DISK); "#" starts the comment that goes into the CommandFile; the first "(" or ";"
" starts text the library ignores, up to the line's end.
if exists("b:current_syntax")
  finish
endif

syntax case ignore

" Tokens, each expecting the next one after blanks.
syntax match joblistUnknownCommand "^[ \t]*\zs[^ \t#(;]\+" nextgroup=joblistProgram skipwhite
syntax match joblistCommand "^[ \t]*\zs\%(load\|copy\|select\)\ze\%([ \t#(;]\|$\)"
      \ nextgroup=joblistProgram skipwhite
syntax match joblistProgram "[^ \t#(;]\+" contained contains=joblistWildcard
      \ nextgroup=joblistChannel skipwhite
syntax match joblistWildcard "\*" contained
syntax match joblistChannel "\%(c[gh]\|nc\)[ \t]*=[ \t]*[^ \t#(;]*\|\*[^ \t#(;]*\|[^ \t#(;]\+"
      \ contained contains=joblistChannelKey nextgroup=joblistExtra skipwhite
syntax match joblistChannelKey "\%(c[gh]\|nc\)[ \t]*=\|^\*\|\%([ \t]\)\@<=\*" contained
syntax match joblistExtra "[^ \t#(;]\+" contained contains=joblistDisk
syntax match joblistDisk "\<disk\>" contained

" The comment, and the ignored rest; both end every token.
syntax match joblistComment "#[^(;]*"
syntax match joblistIgnored "[(;].*$"

highlight default link joblistCommand Statement
highlight default link joblistUnknownCommand Error
highlight default link joblistProgram Identifier
highlight default link joblistWildcard Special
highlight default link joblistChannel Constant
highlight default link joblistChannelKey Type
highlight default link joblistExtra Constant
highlight default link joblistDisk Keyword
highlight default link joblistComment String
highlight default link joblistIgnored Comment

let b:current_syntax = "joblist"
