program variant_records;
{ Variant parts with and without a tag field, after fixed fields, nested in a record, in an
  array, copied by assignment. Each case writes and reads the fields of one variant. }

type
  TForma = (fCirculo, fRetangulo);
  TValor = record
    Nome: string;
    case Tipo: Integer of
      1: (A: Integer);
      2, 3: (B, C: Double);
  end;
  TFigura = record
    Id: Integer;
    case Forma: TForma of
      fCirculo: (Raio: Double);
      fRetangulo: (Largura, Altura: Double);
  end;
  TSemTag = record
    case Integer of
      0: (Inteiro: Int64);
      1: (Byte1, Byte2: Byte);
  end;
  TDentro = record
    Codigo: Integer;
    Fig: TFigura;
  end;

function Area(const F: TFigura): Double;
begin
  case F.Forma of
    fCirculo: Result := 3 * F.Raio * F.Raio;
  else
    Result := F.Largura * F.Altura;
  end;
end;

var
  v, w: TValor;
  figs: array[0..1] of TFigura;
  s: TSemTag;
  d: TDentro;
  i: Integer;
begin
  v.Nome := 'um';
  v.Tipo := 1;
  v.A := 42;
  WriteLn(v.Nome, ' ', v.Tipo, ' ', v.A);
  w := v;
  w.Tipo := 2;
  w.B := 1.5;
  w.C := 2.25;
  WriteLn(w.Nome, ' ', w.Tipo, ' ', w.B:0:2, ' ', w.C:0:2, ' ', v.A);

  figs[0].Id := 1;
  figs[0].Forma := fCirculo;
  figs[0].Raio := 2;
  figs[1].Id := 2;
  figs[1].Forma := fRetangulo;
  figs[1].Largura := 3;
  figs[1].Altura := 4;
  for i := 0 to 1 do
    WriteLn(figs[i].Id, ' ', Ord(figs[i].Forma), ' ', Area(figs[i]):0:1);

  s.Byte1 := 7;
  s.Byte2 := 9;
  WriteLn(s.Byte1 + s.Byte2);

  d.Codigo := 5;
  with d.Fig do
  begin
    Forma := fRetangulo;
    Largura := 2;
    Altura := 5;
  end;
  WriteLn(d.Codigo, ' ', Area(d.Fig):0:1);
end.
