program FileSystem;
uses SysUtils, Classes;

function B(V: Boolean): string;
begin
  Result := BoolToStr(V, True);
end;

var
  L: TStringList;
begin
  WriteLn(B(DirectoryExists('dados')), ' ', B(ForceDirectories('dados/2024/03')), ' ',
    B(DirectoryExists('dados/2024/03')), ' ', B(DirectoryExists('dados/2024/03/')));
  L := TStringList.Create;
  L.Add('linha');
  L.SaveToFile('dados/2024/a.txt');
  L.Free;
  WriteLn(B(FileExists('dados/2024/a.txt')), ' ', B(FileExists('dados/2024')), ' ',
    B(FileExists('dados/2024/b.txt')), ' ', B(DirectoryExists('dados/2024/a.txt')));
  WriteLn(B(RenameFile('dados/2024/a.txt', 'dados/2024/b.txt')), ' ',
    B(FileExists('dados/2024/a.txt')), ' ', B(FileExists('dados/2024/b.txt')), ' ',
    B(RenameFile('dados/2024/nada.txt', 'dados/2024/c.txt')));
  WriteLn(B(CreateDir('dados/novo')), ' ', B(CreateDir('dados/novo')), ' ',
    B(CreateDir('dados/x/y')), ' ', B(RemoveDir('dados/novo')), ' ', B(DirectoryExists('dados/novo')));
  WriteLn(B(RemoveDir('dados/2024')), ' ', B(DeleteFile('dados/2024/b.txt')), ' ',
    B(DeleteFile('dados/2024/b.txt')), ' ', B(DeleteFile('dados/2024')), ' ',
    B(RemoveDir('dados/2024/03')), ' ', B(RemoveDir('dados/2024')));
  WriteLn(B(ExtractFileName(GetCurrentDir) <> ''), ' ', B(DirectoryExists(GetCurrentDir)));
end.
