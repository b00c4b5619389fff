// expected output worked out by hand
// Paths as the ERP's Windows scripts write them: "\" separates folders (so does "/") and ":"
// ends a drive; the path routines keep the text as written, and "\" becomes "/" when a path
// reaches the file system. Free Pascal on Linux takes "\" as a plain character.
program Paths;
uses SysUtils, Classes;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

var
  L: TStringList;
begin
  WriteLn(ExtractFileName('C:\dados\arq.txt'), ' ', ExtractFileName('C:arq.txt'), ' ',
    ExtractFileName('arq.txt'), ' ', ExtractFileName('/tmp/x/y.csv'), ' [',
    ExtractFileName('C:\dados\'), ']');
  WriteLn(ExtractFilePath('C:\dados\arq.txt'), ' ', ExtractFilePath('C:arq.txt'), ' [',
    ExtractFilePath('arq.txt'), '] ', ExtractFilePath('/tmp/x/y.csv'));
  WriteLn(ExtractFileDir('C:\dados\arq.txt'), ' ', ExtractFileDir('C:\arq.txt'), ' [',
    ExtractFileDir('arq.txt'), '] ', ExtractFileDir('\\srv\pasta\a.txt'), ' ',
    ExtractFileDir('/tmp/x/y.csv'));
  WriteLn(ExtractFileExt('x.tar.gz'), ' [', ExtractFileExt('C:\a.b\arquivo'), '] ',
    ExtractFileExt('.bashrc'), ' [', ExtractFileExt('semext'), ']');
  WriteLn(ExtractFileDrive('C:\dados\a.txt'), ' ', ExtractFileDrive('\\srv\pasta\a.txt'), ' [',
    ExtractFileDrive('dados\a.txt'), ']');
  WriteLn(ChangeFileExt('C:\dados\arq.txt', '.bak'), ' ', ChangeFileExt('arq', '.txt'), ' ',
    ChangeFileExt('a.b\arq', '.txt'), ' ', ChangeFileExt('arq.txt', ''));
  WriteLn(IncludeTrailingPathDelimiter('C:\dados'), ' ', IncludeTrailingPathDelimiter('C:\dados\'),
    ' ', IncludeTrailingPathDelimiter('/tmp/x'), ' ', IncludeTrailingBackslash('saida'), ' ',
    ExcludeTrailingPathDelimiter('C:\dados\'), ' ', ExcludeTrailingBackslash('/tmp/x/'));
  WriteLn(B(ForceDirectories('saida\lotes\')), ' ', B(DirectoryExists('saida/lotes')), ' ',
    B(DirectoryExists('saida\lotes')));
  L := TStringList.Create;
  L.Add('x');
  L.SaveToFile('saida/lotes/a.txt');
  L.Free;
  WriteLn(B(FileExists('saida\lotes\a.txt')), ' ', B(RenameFile('saida\lotes\a.txt',
    'saida\b.txt')), ' ', B(FileExists('saida/b.txt')), ' ', B(DeleteFile('saida\b.txt')), ' ',
    B(RemoveDir('saida\lotes')));
  L := TStringList.Create;
  L.Add('x');
  L.SaveToFile('saida/c.txt');
  L.SaveToFile('saida/d.txt');
  L.Free;
  WriteLn(B(RenameFile('saida\c.txt', 'saida\d.txt')), ' ', B(FileExists('saida\c.txt')));
  try
    ForceDirectories('');
  except
    on E: EInOutError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  WriteLn(PathDelim, ' ', DriveDelim);
end.
