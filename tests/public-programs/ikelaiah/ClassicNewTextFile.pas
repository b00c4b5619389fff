// Source: github.com/ikelaiah/free-pascal-snippets, src/FileHandling/ClassicNewTextFile/ClassicNewTextFile.lpr (MIT)
program ClassicNewTextFile;

{$mode objfpc}{$H+}{$J-}

uses
  SysUtils;

var
  textFile: System.TextFile;

begin
    try
      AssignFile(textFile, 'output_file.txt');

      try
        Rewrite(textFile);

        WriteLn(textFile, 'Hello Text!');

      except
        on E: EInOutError do
          WriteLn('Error occurred. Details: ', E.ClassName, '/', E.Message);
      end;
    finally
      CloseFile(textFile);
    end;

  ReadLn;
end.
