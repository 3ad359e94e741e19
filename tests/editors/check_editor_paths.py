#!/usr/bin/env python3
"""Where the editors find the installed job-list files. `cmake --install` into a scratch prefix;
then

- Neovim and Vim search the folders the install fills under /usr (the Debian packages) without a
  word of configuration, and Neovim those under /usr/local (the default prefix) too;
- Vim with only the manual's runtimepath line for that prefix (before `filetype plugin on`, as
  in a vimrc) gives a job list its filetype and syntax, and the vim-lsp set-up registers the
  prefix's own bin/joblist although PATH does not lead to it (vim-lsp itself is a stand-in that
  keeps what it is given).

Neovim under such a prefix, with its server, is check_nvim_lsp.py.

Usage: check_editor_paths.py BUILD_DIR SCRATCH_DIR"""
import json
import os
import pathlib
import shutil
import subprocess
import sys

# A vim-lsp that keeps what a plugin registers.
VIM_LSP_STAND_IN = """function! lsp#register_server(info) abort
  let g:registered = a:info
endfunction
"""


def user_environment(scratch):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith(("JOBLIST_", "XDG_", "NVIM", "VIM", "MYVIMRC"))}
    env["HOME"] = str(scratch / "home")
    env["PATH"] = "/usr/bin:/bin"
    return env


def runtimepath(command, env):
    out = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60,
                         stdin=subprocess.DEVNULL, check=True).stdout
    return out.strip().split(",")


def main():
    build, scratch = (pathlib.Path(a).resolve() for a in sys.argv[1:3])
    shutil.rmtree(scratch, ignore_errors=True)
    (scratch / "home").mkdir(parents=True)
    prefix = scratch / "pre fix ä"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)],
                   check=True, stdout=subprocess.DEVNULL)
    nvim_site = pathlib.Path("share/nvim/site")
    vim_site = pathlib.Path("share/vim/vimfiles")
    failures = []
    for site, script in [(nvim_site, "ftplugin/joblist.lua"), (vim_site, "ftdetect/joblist.vim"),
                         (vim_site, "plugin/joblist_lsp.vim")]:
        if not (prefix / site / script).is_file():
            failures.append(f"not installed: {site / script}")

    env = user_environment(scratch)
    nvim_path = runtimepath(["nvim", "--headless", "-u", "NONE", "-i", "NONE", "--cmd",
                             "lua io.stdout:write(vim.o.runtimepath)", "--cmd", "qa!"], env)
    vim_path = runtimepath(["vim", "-N", "-u", "NONE", "-i", "NONE", "-es", "-c",
                            "call writefile([&runtimepath], '/dev/stdout')", "-c", "qa!"], env)
    searched = [("nvim", nvim_path, ["/usr/local" / nvim_site, "/usr" / nvim_site]),
                ("vim", vim_path, ["/usr" / vim_site])]
    for editor, path, wanted in searched:
        missing = [str(folder) for folder in wanted if str(folder) not in path]
        if missing:
            failures.append(f"{editor} does not search {missing} by default: {path}")

    stand_in = scratch / "vim-lsp"
    (stand_in / "autoload").mkdir(parents=True)
    (stand_in / "autoload/lsp.vim").write_text(VIM_LSP_STAND_IN)
    vimrc = scratch / "vimrc"
    # The manual's line; in a set command a blank is escaped.
    vimrc.write_text(f"set runtimepath+={str(prefix / vim_site).replace(' ', chr(92) + ' ')}\n"
                     f"set runtimepath+={stand_in}\n"
                     "filetype plugin indent on\nsyntax on\n")
    job = scratch / "faulty.job"
    job.write_text("LOAD /MPF/PART1.MPF CH=T_MAIN\n")
    out = scratch / "vim.out"
    subprocess.run(["vim", "-N", "-u", str(vimrc), "-i", "NONE", "-n", "-es",
                    "-c", "doautocmd User lsp_setup",
                    "-c", f"call writefile([&filetype, get(b:, 'current_syntax', ''), "
                          f"json_encode(exists('g:registered') ? g:registered.cmd({{}}) : [])], "
                          f"'{out}')",
                    "-c", "qa!", str(job)],
                   env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, timeout=60,
                   check=True)
    filetype, syntax, command = out.read_text(encoding="utf-8").splitlines()
    if (filetype, syntax) != ("joblist", "joblist"):
        failures.append(f"Vim: filetype {filetype!r}, syntax {syntax!r}")
    wanted = [str(prefix / "bin/joblist"), "lsp"]
    if json.loads(command) != wanted:
        failures.append(f"Vim: vim-lsp is given {command}, not {wanted}")

    for failure in failures:
        print(failure)
    if failures:
        return 1
    print("the install's folders are searched by default under /usr (and by Neovim /usr/local); "
          "Vim finds the filetype and the server of another prefix with the manual's line")
    return 0


if __name__ == "__main__":
    sys.exit(main())
