program FormatDirectives;
uses SysUtils;
begin
  WriteLn(Format('[%d] [%5d] [%-5d] [%.3d] [%d]', [42, 42, 42, 7, -7]));
  WriteLn(Format('[%s] [%6s] [%-6s] [%.2s]', ['abc', 'abc', 'abc', 'abc']));
  WriteLn(Format('[%f] [%.1f] [%.0f] [%8.3f] [%f]', [3.14159, 3.14159, 2.5, -3.14159, 1234567.891]));
  WriteLn(Format('[%n] [%.0n] [%.3n]', [1234567.891, 1234567.891, -0.5]));
  WriteLn(Format('[%m] [%.0m] [%m]', [1234.5, 1234.5, -1234.5]));
  WriteLn(Format('[%.3e] [%.2e]', [1234.5, -0.00012]));
  WriteLn(Format('[%g] [%g] [%g] [%.3g]', [1234.5, 0.1, 1E20, 1234.5]));
  WriteLn(Format('[%x] [%.4x] [%X] [%x]', [255, 255, 3054, -1]));
  WriteLn(Format('[%u] [%u]', [42, -1]));
  WriteLn(Format('%1:s %0:s %s', ['a', 'b']));
  WriteLn(Format('%*d|%-*d|', [5, 42, 4, 7]));
  WriteLn(Format('100%% %s', ['pronto']));
  try
    WriteLn(Format('%d', ['texto']));
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
  try
    WriteLn(Format('%d %d', [1]));
  except
    on E: EConvertError do WriteLn(E.ClassName);
  end;
end.
