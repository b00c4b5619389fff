program Assercoes;
uses SysUtils;

// The message ends with the file and line: "(nome.pas, linha N)"; only the part before it
// is the same for every compiler.
procedure Mostrar(E: Exception);
begin
  WriteLn(E.ClassName, ': ', Copy(E.Message, 1, Pos(' (', E.Message) - 1), ' | ',
    Pos('linha', E.Message) > 0);
end;

var
  N: Integer;
begin
  N := 3;
  Assert(N = 3);
  Assert(N > 0, 'não deveria falhar');
  WriteLn('asserções verdadeiras passam');
  try
    Assert(N = 4);
  except
    on E: EAssertionFailed do
      WriteLn(E.ClassName, ' sem mensagem: ', Pos('Falha na asser', E.Message) = 1, ' | ',
        Pos('linha', E.Message) > 0);
  end;
  try
    Assert(N < 0, 'N deveria ser negativo');
  except
    on E: Exception do Mostrar(E);
  end;
  try
    try
      Assert(False, 'no finally');
    finally
      WriteLn('finally');
    end;
  except
    on E: EAssertionFailed do Mostrar(E);
  end;
end.
