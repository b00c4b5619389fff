// Source: github.com/ikelaiah/free-pascal-snippets, src/ConsoleInputOutput/WriteExample/WriteExample.lpr (MIT)
program WriteExample;

{$mode objfpc}{$H+}

uses
  {$IFDEF UNIX}
  cthreads,
  {$ENDIF}
  Classes;

begin
  Write('Hello '); // There is no new line at the end of the string.
  Write('World!'); // There is no new line at the end of the string.

  WriteLn;

  WriteLn('Hello '); // There is a new line at the end of the string.
  WriteLn('World!'); // There is a new line at the end of the string.

  ReadLn;
end.
